// tree: the import command, then one line (or one JSON object) per tree item, written as the
// items are walked.
#include <array>
#include <bit>
#include <cstdint>
#include <string>

#include "app/TreeWalk.h"
#include "cli/Commands.h"
#include "platform/CodePage.h"
#include "platform/Simd.h"
#include "treeengine/JsonDoc.h"

namespace qoxa::cli {
namespace {

// The length of the run at `at` of bytes that are written as they are and need no look: below
// 0x80, other than backslash, tab, CR and LF; 16 bytes at a time (0 without SSE2).
size_t PlainRun(std::string_view text, size_t at) {
  size_t run = 0;
#if QOXA_SSE2
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  while (text.size() - at - run >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at + run));
    const __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, backslash), _mm_cmpeq_epi8(block, tab)),
                                         _mm_or_si128(_mm_cmpeq_epi8(block, cr), _mm_cmpeq_epi8(block, lf)));
    const int stop = _mm_movemask_epi8(_mm_or_si128(block, special));
    if (stop != 0) return run + static_cast<size_t>(std::countr_zero(static_cast<unsigned>(stop)));
    run += 16;
  }
#else
  (void)text;
  (void)at;
#endif
  return run;
}

// What a byte of a label or path means to the line format: 0 written as it is, 1 escaped
// (backslash, tab, CR, LF), 2 the first byte of a two-byte unit, which takes the next byte along.
constexpr std::array<uint8_t, 256> MakeLineByteClasses() {
  std::array<uint8_t, 256> classes{};
  for (unsigned char c : {'\\', '\t', '\r', '\n'}) classes[c] = 1;
  for (int c = 0x81; c <= 0xFF; ++c) classes[static_cast<size_t>(c)] = 2;
  return classes;
}
constexpr std::array<uint8_t, 256> kLineByteClasses = MakeLineByteClasses();

// Backslash, tab, CR and LF written as \\, \t, \r, \n. The text is GB18030: a byte from 0x81 up
// starts a two-byte unit whose second byte may look like a backslash, so units are copied whole.
// Runs without anything to escape are copied at once; long ones are skipped 16 bytes at a time.
void AppendEscapedLineText(std::string& out, std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t runStart = 0;
  size_t i = 0;
  for (;;) {
    i += PlainRun(text, i);
    while (i < n && kLineByteClasses[bytes[i]] == 0) ++i;
    if (i >= n) break;
    if (kLineByteClasses[bytes[i]] == 2) {
      i += 2;  // the unit's second byte, whatever it is
      continue;
    }
    out.append(text.data() + runStart, i - runStart);
    const char c = text[i];
    out += '\\';
    out += c == '\\' ? '\\' : c == '\t' ? 't' : c == '\r' ? 'r' : 'n';
    runStart = ++i;
  }
  out.append(text.data() + runStart, n - runStart);
}

}  // namespace

int RunTreeCommand(CliRun& run) {
  run.window().HandOverSourceText(true);  // the import is the only reader of the box
  run.commands().OnImportClicked();
  if (!run.window().Messages().empty()) return 1;  // the empty-source message

  // The items the import made, with their labels and paths, in list order.
  const app::TreeItems& items = run.window().Tree();
  app::TreeWalk walk(items.Document(), items.PathMode(), true);
  OutputStream& out = run.Out();
  const bool json = run.options().json;
  std::string label;
  std::string line;
  if (json) out.Bytes("[");
  while (walk.Next()) {
    walk.Label(label);
    if (json) {
      line.assign(walk.Position() > 0 ? ", " : "");
      line += "{\"level\": " + std::to_string(walk.Level()) + ", \"label\": ";
      out.Bytes(line);
      out.JsonString(label);
      out.Bytes(", \"path\": ");
      out.JsonString(walk.Path());
      out.Bytes("}");
    } else {
      line.assign(static_cast<size_t>(walk.Level()) * 2, ' ');
      AppendEscapedLineText(line, label);
      line += '\t';
      AppendEscapedLineText(line, walk.Path());
      line += '\n';
      out.Text(line);
    }
  }
  if (json) out.Bytes("]\n");
  // A text read only in part: the tree above is what the window shows, and the error its status
  // line shows in red.
  if (items.Document().Error().message == tree::DocMessage::None) return 0;
  const std::string& notice = run.window().Status(app::StatusPart::Notice);
  WriteErr(run.options().encoding == "gb18030" ? notice : platform::Gb18030ToUtf8(notice));
  WriteErr("\n");
  return 1;
}

}  // namespace qoxa::cli
