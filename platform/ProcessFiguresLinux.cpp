/*
 * ProcessFigures on Linux reads getrusage(2) for this process and for its waited-for children, and
 * isatty(3) for the terminal check. A measured run forks, sends the child's output to /dev/null
 * and execvp's the program. The parent then waits with wait4(2), which returns that one child's
 * exit status and its own resource usage together.
 */
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "platform/ProcessFigures.h"

namespace qoxa::platform {
namespace {

double Seconds(const rusage& usage) {
  // Seconds and microseconds are summed apart, so the microsecond carry comes out of the division:
  // 1 s 600000 µs user plus 0 s 500000 µs system gives 1 + 1.1 = 2.1 s.
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double CpuSecondsOf(int who) {
  rusage usage{};
  // A failed getrusage leaves the zeroed struct, so the result is 0.
  getrusage(who, &usage);
  return Seconds(usage);
}

}  // namespace

double ProcessCpuSeconds() { return CpuSecondsOf(RUSAGE_SELF); }
double FinishedChildrenCpuSeconds() { return CpuSecondsOf(RUSAGE_CHILDREN); }

double FinishedChildrenPeakMemoryBytes() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_maxrss) * 1024;  // kilobytes on Linux
}

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) != 0; }

ProgramFigures RunProgramMeasured(const std::vector<std::string>& args) {
  ProgramFigures figures;
  if (args.empty()) return figures;
  std::vector<char*> argv;
  // execvp wants a null-terminated array of char*; these point into `args`, which outlives the
  // exec.
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return figures;
  if (pid == 0) {
    // Child side: output and error go to /dev/null; exit code 127, by shell convention, reports an
    // execvp that failed.
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 gives this one child's usage, unlike RUSAGE_CHILDREN, which adds up every child waited
  // for so far.
  wait4(pid, &status, 0, &usage);
  figures.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  figures.cpuSeconds = Seconds(usage);
  figures.peakMemoryBytes = static_cast<double>(usage.ru_maxrss) * 1024.0;  // ru_maxrss is in KiB
  // A child killed by a signal has no exit status and reports -1.
  figures.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return figures;
}

}  // namespace qoxa::platform
