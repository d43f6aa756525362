#pragma once
// The platform's error classes. Their texts are German whatever language the
// window shows; only the system's own message text inside some of them follows
// the operating system's language.
#include <memory>
#include <exception>
#include <string>

namespace pelvane {

// On std::exception with its own text: the standard library's error classes
// would bring its second string implementation into the exe.
class Exception : public std::exception {
public:
    explicit Exception(const std::string& message, std::shared_ptr<const Exception> inner = nullptr)
        : message_(std::make_shared<const std::string>(message)), inner_(std::move(inner)) {}
    const char* what() const noexcept override { return message_->c_str(); }
    std::string Message() const { return *message_; }
    const Exception* Inner() const { return inner_.get(); }

private:
    // Shared, so copying an exception cannot throw.
    std::shared_ptr<const std::string> message_;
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
