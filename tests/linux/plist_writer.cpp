/*
 * Hands property lists to plistlib by running a short program in a python3 child process. Path and
 * dict expression travel as separate arguments, so neither needs quoting inside the program text.
 */
#include "tests/linux/plist_writer.h"

#include "tests/support/run_process.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_folder.h"

namespace ravelnook::linuxtest {

using testsupport::ProcessResult;
using testsupport::runProcess;

bool writePlistWithPython(const std::string& path, const std::string& pythonLiteral,
                          PlistFormat format) {
  // Python evaluates the expression, so b'...' becomes data and '...' becomes text;
  // sort_keys=False keeps the dict's own order.
  const std::string program =
      "import plistlib, sys\n"
      "fmt = plistlib.FMT_BINARY if sys.argv[3] == 'binary' else plistlib.FMT_XML\n"
      "with open(sys.argv[1], 'wb') as f:\n"
      "    plistlib.dump(eval(sys.argv[2]), f, fmt=fmt, sort_keys=False)\n";
  const ProcessResult result = runProcess({"python3", "-c", program, path, pythonLiteral,
                                           format == PlistFormat::kBinary ? "binary" : "xml"});
  return result.exitStatus == 0;
}

std::string describePlistWithPython(const std::string& path) {
  const std::string program =
      "import plistlib, sys\n"
      "with open(sys.argv[1], 'rb') as f:\n"
      "    print(sorted(plistlib.load(f).items()))\n";
  const ProcessResult result = runProcess({"python3", "-c", program, path});
  // An empty dict prints as "[]", so a successful read is not mistaken for a failure.
  return result.exitStatus == 0 ? result.out : std::string();
}

}  // namespace ravelnook::linuxtest
