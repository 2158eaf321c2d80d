#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
// The process entry: hands control to the extension host's entry function.
int main(int argc, char* argv[]) {
  if (void* entry = dlsym(RTLD_DEFAULT, "NSExtensionMain")) {
    std::exit(reinterpret_cast<int (*)(int, char**)>(entry)(argc, argv));
  }
  // No loaded image defines it: the one fatal stop, reported at the check
  // above, before any code of the principal class has run.
  std::fputs("RavelNookFinder/main:7: Fatal error: NSExtensionMain is missing\n", stderr);
  __builtin_trap();
}
