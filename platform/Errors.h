#pragma once
// The platform's error classes. Their texts are German whatever language the
// window shows; only the system's own message text inside some of them follows
// the operating system's language.
#include <memory>
#include <stdexcept>
#include <string>

namespace pelvane {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message, std::shared_ptr<const Exception> inner = nullptr)
        : std::runtime_error(message), inner_(std::move(inner)) {}
    std::string Message() const { return what(); }
    const Exception* Inner() const { return inner_.get(); }

private:
    std::shared_ptr<const Exception> inner_;
};

// The silent abort: escapes a handler without any box.
class EAbort : public Exception { using Exception::Exception; };
class ERegistryException : public Exception { using Exception::Exception; };
class EResNotFound : public Exception { using Exception::Exception; };
class EFCreateError : public Exception { using Exception::Exception; };
class EWriteError : public Exception { using Exception::Exception; };
class EOSError : public Exception { using Exception::Exception; };

// Replaces each "%s" of a pattern, in order, by the next argument.
std::string FormatMessage(std::string_view pattern, std::initializer_list<std::string_view> args);

}  // namespace pelvane
