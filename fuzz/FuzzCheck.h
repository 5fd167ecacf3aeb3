#pragma once
// What the fuzz targets share: a check that ends the run with a message when an invariant fails
// (libFuzzer keeps the input that did it), and a way to keep a result the compiler might drop.
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace qoxa::fuzz {

[[noreturn]] inline void Fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
  std::abort();
}

// Prints a byte text with its non-printable bytes as \xNN, for the message of a failed check.
inline void PrintBytes(const char* label, std::string_view bytes) {
  std::fprintf(stderr, "%s (%zu bytes): ", label, bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      std::fputc(byte, stderr);
    } else {
      std::fprintf(stderr, "\\x%02X", byte);
    }
  }
  std::fputc('\n', stderr);
}

}  // namespace qoxa::fuzz

#define QOXA_FUZZ_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::qoxa::fuzz::Fail(#condition, __FILE__, __LINE__))
