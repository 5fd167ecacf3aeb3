// qoxa-jy-worker: the jy engine's process (see JyWorker.h). It is started by the program, never
// by a user.
#include <cstdlib>

#include "scripthost/worker/JyWorker.h"

#if defined(__SANITIZE_ADDRESS__)
// Under the address sanitizer a refused allocation must reach the engine as a failed one (which
// it reports as out of memory) instead of ending the worker with a report.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

int main() {
  // Without exit handlers: nothing of the engine needs tearing down, and the sandbox forbids what
  // some exit handlers would do.
  std::_Exit(qoxa::script::RunJyWorker());
}
