// The zy engine's lenient scanner on any bytes (as GB18030 text, or as UTF-16 units), then the
// writer over what it stored: nothing may crash, a document that parsed must read back, and the
// compact document of GB18030 text must give what records of it give.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "zyengine/ZyJson.h"
#include "zyengine/ZyScanner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t options = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool decodeUnicode = (options & 1) != 0;
  qoxa::zy::ZyJson doc;
  int code = 0;
  int ok = 0;
  if ((options & 2) != 0) {
    std::u16string units(text.size() / 2, u'\0');
    std::memcpy(units.data(), text.data(), units.size() * 2);
    ok = doc.ParseW(units, decodeUnicode, &code);
  } else {
    ok = doc.Parse(text, decodeUnicode, &code);
  }
  QOXA_FUZZ_CHECK((ok == 1) == (code == 0));
  const std::string compact = doc.ToText();
  if ((options & 2) == 0) {
    // The compact document answers as records of the same text do, and as its own records.
    qoxa::zy::ZyJson records;
    records.Create();
    QOXA_FUZZ_CHECK(qoxa::zy::ParseInto(records.Root(), text, decodeUnicode) == code);
    QOXA_FUZZ_CHECK(records.ToText() == compact);
    QOXA_FUZZ_CHECK(records.ToText({}, true) == doc.ToText({}, true));
    std::vector<std::string> keys;
    doc.KeysAt({}, keys);  // builds the records
    QOXA_FUZZ_CHECK(doc.ToText() == compact);
  }
  doc.ToText({}, true, (options & 4) != 0);
  const bool plainBytes = std::none_of(compact.begin(), compact.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\r' && c != '\n';
  });
  if (ok == 1 && !compact.empty() && plainBytes) {
    // What the writer wrote reads again. Control bytes the scanner kept in a bare token are written
    // back as they are, and then read as other tokens (a zero byte ends the text).
    qoxa::zy::ZyJson again;
    int againCode = 0;
    again.Parse(compact, false, &againCode);
    if (againCode != 0) {
      qoxa::fuzz::PrintBytes("written", compact);
      QOXA_FUZZ_CHECK(againCode == 0);
    }
  }
  return 0;
}
