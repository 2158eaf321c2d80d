// A stand-in for the runtime's entry function: its result tells the test
// that main passed the arguments on unchanged and exits with the result.
#include <cstring>

extern "C" __attribute__((visibility("default"))) int NSExtensionMain(int argc, char* argv[]) {
  if (argc == 2 && std::strcmp(argv[1], "forty-two") == 0) return 42;
  return 7;
}
