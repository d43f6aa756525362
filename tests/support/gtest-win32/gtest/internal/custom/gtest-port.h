#pragma once
// GoogleTest's own Notification is built on std::mutex, which the library of
// the win32 thread model lacks: the same on a Win32 event (Notification.cpp,
// built into gtest). Found before Debian's empty header of this name.

#define GTEST_HAS_NOTIFICATION_ 1

namespace testing::internal {

class Notification {
public:
    Notification();
    ~Notification();
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    void Notify();
    void WaitForNotification();

private:
    void* event_;
};

}  // namespace testing::internal
