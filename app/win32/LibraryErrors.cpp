// What the standard library throws from its containers and strings (a length
// beyond the limit, a position out of range, a null string). The library's own
// helpers throw its std::logic_error family, whose code carries a second string
// implementation: with pelvane::Exception on std::exception, leaving them out
// takes a fifth off the code outside the resources. These throw classes of the
// same names on std::exception, with the library's text, and the standard
// errors without a text as before. Should another part of the library need the
// library's helpers, the link fails on the twice-defined names instead of
// silently taking both.
#include <exception>
#include <new>

namespace pelvane::library {

class logic_error : public std::exception {
public:
    explicit logic_error(const char* text) : text_(text) {}
    const char* what() const noexcept override { return text_; }

private:
    const char* text_;   // the library's own, a literal
};
class length_error : public logic_error { using logic_error::logic_error; };
class out_of_range : public logic_error { using logic_error::logic_error; };

}  // namespace pelvane::library

namespace std {

void __throw_bad_alloc() { throw std::bad_alloc(); }
void __throw_bad_array_new_length() { throw std::bad_array_new_length(); }
void __throw_logic_error(const char* text) { throw pelvane::library::logic_error(text); }
void __throw_length_error(const char* text) { throw pelvane::library::length_error(text); }
// The text unformatted: its numbers are left as the library's placeholders.
void __throw_out_of_range_fmt(const char* format, ...) { throw pelvane::library::out_of_range(format); }

}  // namespace std
