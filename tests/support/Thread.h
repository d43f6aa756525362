#pragma once
// A thread of the test programs that run under Wine, joined at the latest when
// it goes out of scope. They are built with the win32 thread model, whose
// library has no std::thread.
#include <functional>
#include <memory>

namespace pelvane::test {

class Thread {
public:
    // Runs `body` on a new thread; an exception that leaves it ends the
    // program, as with std::thread.
    explicit Thread(std::function<void()> body);
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Waits until the body has returned.
    void Join();

private:
    std::unique_ptr<std::function<void()>> body_;
    void* handle_ = nullptr;
};

}  // namespace pelvane::test
