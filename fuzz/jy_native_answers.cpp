// jy's native answers for strict JSON against the script engine's own: a strict JSON text whose
// shape, names, numbers and strings the bytes choose; for every item's path as the import writes
// it for jy, the native answer, where it gives one, must be the worker's answer byte for byte.
// One worker serves the whole run (it is started at the first input and replaced when it is lost).
// The worker is the one named by QOXA_JY_WORKER: ./fuzz.sh builds it with the ordinary compiler,
// without the fuzz configuration's instrumentation, so that the answers compared are the engine's
// as users run it.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/TreeImport.h"
#include "app/TreeItems.h"
#include "fuzz/FuzzCheck.h"
#include "platform/CodePage.h"
#include "scripthost/JyClient.h"
#include "scripthost/JyNativeJson.h"

namespace {

// Builds a strict JSON text (UTF-8) from the fuzzer's bytes. Names come mostly from a small set
// so that they repeat and some are index-like; numbers take every form the grammar allows, in
// digits the bytes choose; strings mix escapes, lone surrogates, Chinese text and emoji.
class DocumentMaker {
 public:
  explicit DocumentMaker(FuzzedDataProvider& input) : input_(input) {}

  std::string Make() {
    std::string out;
    Container(out, 0);
    return out;
  }

 private:
  unsigned Pick(unsigned n) { return input_.ConsumeIntegralInRange<unsigned>(0, n - 1); }

  void Space(std::string& out) {
    static const char* const kSpaces[] = {"", "", "", " ", "\n", "\t ", "\r\n  "};
    out += kSpaces[Pick(7)];
  }

  void Container(std::string& out, int depth) {
    const bool object = Pick(2) == 0;
    out += object ? '{' : '[';
    const unsigned count = depth < 6 ? Pick(7) : Pick(2);
    for (unsigned i = 0; i < count && input_.remaining_bytes() > 0; ++i) {
      if (i > 0) out += ',';
      Space(out);
      if (object) {
        Name(out);
        Space(out);
        out += ':';
        Space(out);
      }
      Value(out, depth + 1);
      Space(out);
    }
    out += object ? '}' : ']';
  }

  void Name(std::string& out) {
    static const char* const kNames[] = {
        "a",  "b",          "0",          "1",    "2",      "7",      "10",     "01",      "-1",     "1.0",
        "名", "中文名",     "x y",        "it's", "q\\\"",  "",       "length", "\\u0061", "\\u0030", "4294967294",
        "4294967295", "9007199254740993", "😀", "a.b", "[0]", "\\ud800", "\\u0000", "constructor", "toString",
    };
    constexpr unsigned kCount = sizeof kNames / sizeof kNames[0];
    if (Pick(4) == 0) {
      String(out);
      return;
    }
    out += '"';
    out += kNames[Pick(kCount)];
    out += '"';
  }

  void Value(std::string& out, int depth) {
    switch (Pick(depth < 8 ? 9 : 6)) {
      case 0: out += Pick(2) ? "true" : (Pick(2) ? "false" : "null"); break;
      case 1:
      case 2: Number(out); break;
      case 3:
      case 4:
      case 5: String(out); break;
      default: Container(out, depth); break;
    }
  }

  void Digits(std::string& out, unsigned count) {
    for (unsigned i = 0; i < count; ++i) out += static_cast<char>('0' + Pick(10));
  }

  void Number(std::string& out) {
    static const char* const kEdges[] = {
        "0",      "-0",       "-0.0",     "1e22",   "1e21",   "1e-7",    "5e-324",  "1e-400", "1e400",
        "-1e400", "1.7976931348623157e308", "9007199254740993", "0.1",  "1E2",  "2.5e-3", "1e+0",
    };
    constexpr unsigned kEdgeCount = sizeof kEdges / sizeof kEdges[0];
    if (Pick(3) == 0) {
      out += kEdges[Pick(kEdgeCount)];
      return;
    }
    if (Pick(2)) out += '-';
    if (Pick(4) == 0) {
      out += '0';
    } else {
      out += static_cast<char>('1' + Pick(9));
      Digits(out, Pick(22));
    }
    if (Pick(2)) {
      out += '.';
      Digits(out, 1 + Pick(20));
    }
    if (Pick(2)) {
      out += Pick(2) ? 'e' : 'E';
      static const char* const kSigns[] = {"", "+", "-"};
      out += kSigns[Pick(3)];
      out += std::to_string(Pick(400));
    }
  }

  void String(std::string& out) {
    static const char* const kPieces[] = {
        "a",       "Z",       " ",       "中",      "文",      "😀",      "𝄞",            "\\n",     "\\\"",
        "\\\\",    "\\/",     "\\t",     "\\b",     "\\f",     "\\r",     "\\u0000",       "\\u001f", "\\u007f",
        "\\u0080", "\\u00ad", "\\u2028", "\\u2029", "\\ud800", "\\udfff", "\\ud83d\\ude00", "\\uFEFF", "\\ufffd",
        "'",       "\x7f",    "é",       "\\u4e2d", "\\uDBFF\\uDFFF",
    };
    constexpr unsigned kCount = sizeof kPieces / sizeof kPieces[0];
    out += '"';
    for (unsigned i = Pick(9); i > 0; --i) out += kPieces[Pick(kCount)];
    out += '"';
  }

  FuzzedDataProvider& input_;
};

std::unique_ptr<qoxa::script::JyClient> worker;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* named = std::getenv("QOXA_JY_WORKER");
  if (named == nullptr || *named == '\0') {
    std::fprintf(stderr, "set QOXA_JY_WORKER to the jy worker to compare with (./fuzz.sh does)\n");
    std::exit(2);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const std::string gb = qoxa::platform::Utf8ToGb18030(DocumentMaker(input).Make());
  if (!qoxa::script::JyNativeTakesText(gb)) return 0;  // e.g. a member named "__proto__"

  const std::shared_ptr<const qoxa::app::TreeItems> items = qoxa::app::ComputeTreeItems(gb, qoxa::app::Mode::Jy);
  QOXA_FUZZ_CHECK(items != nullptr);

  if (!worker) worker = std::make_unique<qoxa::script::JyClient>();
  const qoxa::script::JyReply parsed = worker->Parse(gb);
  if (parsed.status != qoxa::script::JyStatus::Answered) {
    // A worker that could not be started is a fault of the set-up, not of the input.
    qoxa::fuzz::PrintBytes("text", gb);
    std::fprintf(stderr, "the jy worker did not parse the text (status %d)\n", static_cast<int>(parsed.status));
    std::abort();
  }
  std::string path;
  for (size_t item = 0; item < items->Size(); ++item) {
    path.clear();
    items->Path(item, path);
    const std::optional<std::string> native = qoxa::script::JyNativeJsonAt(gb, path);
    if (!native) continue;
    const qoxa::script::JyReply reply = worker->GetValue(path, true);
    QOXA_FUZZ_CHECK(reply.status == qoxa::script::JyStatus::Answered);
    if (reply.text != *native) {
      qoxa::fuzz::PrintBytes("text", gb);
      qoxa::fuzz::PrintBytes("path", path);
      qoxa::fuzz::PrintBytes("native answer", *native);
      qoxa::fuzz::PrintBytes("engine's answer", reply.text);
      QOXA_FUZZ_CHECK(reply.text == *native);
    }
  }
  return 0;
}
