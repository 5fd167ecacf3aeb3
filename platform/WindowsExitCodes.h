#pragma once
// The exit codes by which a Windows child process tells how it ended, where Linux has signals.
#include <cstdint>

namespace qoxa::platform {

// Given by ChildProcess::Kill.
constexpr uint32_t kKilledByParentExitCode = 0x51584B4C;
// Given by a worker's alarm (EndProcessAfter): ERROR_TIMEOUT.
constexpr uint32_t kAlarmExitCode = 1460;
// Given by the system to a process past its job's processor-time limit: ERROR_NOT_ENOUGH_QUOTA.
constexpr uint32_t kProcessorTimeExitCode = 1816;

}  // namespace qoxa::platform
