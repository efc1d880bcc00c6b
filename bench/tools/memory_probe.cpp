// Runs one address-book operation once on the data file in the current
// directory and prints the peak resident memory of this process in KiB
// (VmHWM, which counts this program alone, not the one that started it).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "console/text_screen.h"
#include "kit/key_loop_backend.h"
#include "kit/operation_runs.h"
#include "support/failure.h"

namespace {

long PeakResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace orbilex;
  const bench::OperationRun* run = argc == 2 ? bench::FindOperationRun(argv[1]) : nullptr;
  if (run == nullptr) {
    std::fprintf(stderr, "usage: %s add|delete|search|view|report\n", argv[0]);
    return 2;
  }
  bench::KeyLoopBackend backend(run->keys);
  InitTextScreen(backend);
  try {
    run->run();
  } catch (const ProgramExit& exit) {
    std::fprintf(stderr, "\n%s stopped with exit code %d\n", argv[1], exit.exitCode);
    return 1;
  }
  std::printf("%ld\n", PeakResidentKiB());
  return 0;
}
