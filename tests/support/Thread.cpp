#include "tests/support/Thread.h"

#include <windows.h>

#include <stdexcept>

namespace pelvane::test {
namespace {

DWORD WINAPI Run(void* body) noexcept
{
    (*static_cast<std::function<void()>*>(body))();
    return 0;
}

}  // namespace

Thread::Thread(std::function<void()> body)
    : body_(std::make_unique<std::function<void()>>(std::move(body)))
{
    handle_ = ::CreateThread(nullptr, 0, Run, body_.get(), 0, nullptr);
    if (!handle_) throw std::runtime_error("CreateThread failed");
}

Thread::~Thread()
{
    Join();
}

void Thread::Join()
{
    if (!handle_) return;
    ::WaitForSingleObject(handle_, INFINITE);
    ::CloseHandle(handle_);
    handle_ = nullptr;
}

}  // namespace pelvane::test
