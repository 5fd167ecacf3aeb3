#pragma once
// The program's arguments and standard streams as a command-line tool needs them on every system.
#include <string>
#include <vector>

namespace qoxa::platform {

// Makes standard input, output and error carry bytes unchanged (Windows' C runtime would turn
// "\n" into "\r\n" and stop reading at a Ctrl+Z), and a console show UTF-8.
void UseBinaryStandardStreams();

// The program's arguments in UTF-8 (Windows hands main its arguments in the ANSI code page, which
// cannot hold every name; they are read again from the wide command line there).
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace qoxa::platform
