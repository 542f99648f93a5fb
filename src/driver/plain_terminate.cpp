// bundlet-sfx's own terminate handler, in place of the C++ library's default
// one. It says what the default says, except that the exception's type is
// shown as the compiler names it: the default handler demangles that name,
// and the demangler it brings is about 48 KB of every bundle. Linked into
// bundlet-sfx only; the definition here keeps the library's handler out.
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
  static bool terminating = false;
  if (terminating) {
    std::fputs("terminate called recursively\n", stderr);
    std::abort();
  }
  terminating = true;

  const std::type_info* type = abi::__cxa_current_exception_type();
  if (!type) {
    std::fputs("terminate called without an active exception\n", stderr);
    std::abort();
  }
  const char* name = type->name();
  std::fprintf(stderr, "terminate called after throwing an instance of '%s'\n",
               name[0] == '*' ? name + 1 : name);
  try {
    throw;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "  what():  %s\n", error.what());
  } catch (...) {
  }
  std::abort();
}

}  // namespace __gnu_cxx
