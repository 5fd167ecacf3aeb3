// StandardStreams on Linux: the streams carry bytes as they are, and arguments are bytes (UTF-8).
#include "platform/StandardStreams.h"

namespace qoxa::platform {

void UseBinaryStandardStreams() {}

std::vector<std::string> ProgramArguments(int argc, char** argv) { return {argv, argv + argc}; }

}  // namespace qoxa::platform
