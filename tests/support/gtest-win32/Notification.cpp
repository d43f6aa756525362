#include <gtest/gtest.h>

#include <windows.h>

namespace testing::internal {

Notification::Notification() : event_(::CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
    GTEST_CHECK_(event_ != nullptr) << "CreateEvent failed";
}

Notification::~Notification()
{
    ::CloseHandle(event_);
}

void Notification::Notify()
{
    ::SetEvent(event_);
}

void Notification::WaitForNotification()
{
    ::WaitForSingleObject(event_, INFINITE);
}

}  // namespace testing::internal
