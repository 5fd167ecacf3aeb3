# Cross build for 64-bit Windows with Debian's MinGW-w64 (the POSIX-threads compilers, for C++20
# threads), run under Wine: ./test.sh --windows. Libraries built for the target are looked for in
# QOXA_WINDOWS_DEPS (build-windows/deps: simdjson, PCRE2 and GoogleTest built from Debian sources).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(NOT QOXA_WINDOWS_DEPS)
  set(QOXA_WINDOWS_DEPS "$ENV{QOXA_WINDOWS_DEPS}")
endif()
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${QOXA_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs (and the test discovery) run under Wine.
find_program(QOXA_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(QOXA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QOXA_WINE})
endif()
