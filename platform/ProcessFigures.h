#pragma once
// What a process costs, for the benchmarks: processor time, whether the output is a terminal, and
// a program run to its end with its wall-clock time, processor time and peak memory.
#include <string>
#include <vector>

namespace qoxa::platform {

// Processor seconds (user and system) used so far by this process, and by the child processes it
// has waited for (0 where the system does not count them).
double ProcessCpuSeconds();
double FinishedChildrenCpuSeconds();
// The largest peak resident memory of one of the child processes this process has waited for
// (its own children included); 0 where the system does not count it.
double FinishedChildrenPeakMemoryBytes();

// True when the standard output is a terminal (a console), where colours may be written.
bool StandardOutputIsTerminal();

struct ProgramFigures {
  double wallSeconds = 0;
  double cpuSeconds = 0;
  double peakMemoryBytes = 0;  // the peak resident memory (the peak working set on Windows)
  int exitCode = -1;           // -1 when it did not start or did not exit by itself
};

// Runs `args[0]` (looked up in the PATH) with the rest as its arguments, its standard output and
// error thrown away, and waits for it.
ProgramFigures RunProgramMeasured(const std::vector<std::string>& args);

}  // namespace qoxa::platform
