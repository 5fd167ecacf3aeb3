#pragma once
// File names and texts at the Windows API's boundary, where it takes UTF-16 (for *Windows.cpp).
#include <string>

namespace qoxa::platform {

// A file name given as UTF-8 (as the program keeps names), or in the system's ANSI code page when
// it is not valid UTF-8 (as a program started with narrow arguments receives them), in UTF-16.
std::wstring WindowsFileName(const std::string& name);

// A UTF-16 name from the system in UTF-8.
std::string Utf8FromWindows(const std::wstring& name);

}  // namespace qoxa::platform
