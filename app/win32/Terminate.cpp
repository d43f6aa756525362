// The runtime's default handler for an error that nothing catches. The
// library's own prints the error's type to the standard error stream, which a
// windowed program has not got, and with it links in a demangler and
// formatted output: about a tenth of the executable. This one ends the
// process the same way, without the message, as the library does when it is
// built without that message.
#include <cstdlib>
#include <exception>

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
