/*
 * Builds a JSON array of GB18030-encoded records until a requested size is reached, keeps one 50
 * MB copy for the whole process, and writes UTF-8 copies into the temporary directory. Generator
 * appends everything into one string, taking every choice from a Random with a fixed seed. The
 * words are converted from UTF-8 once, in the constructor. The output therefore depends only on
 * the requested size.
 */
#include "bench/common/GeneratedDocument.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/CodePage.h"
#include "platform/HeapReuse.h"

namespace qoxa::bench {
namespace {

// Every benchmark runs with the heap settings of the program and the command-line tool.
const bool kProgramHeapSettings = (platform::KeepFreedMemoryForReuse(), true);

// A small linear congruential generator: the same document on every run and every machine.
class Random {
 public:
  uint32_t Next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    // Keeps the top 31 bits of the state, so every value is below 2^31.
    return static_cast<uint32_t>(state_ >> 33);
  }
  // n must not be zero; each call advances the state once.
  uint32_t Below(uint32_t n) { return Next() % n; }

 private:
  // Every Random starts from this state, so every Generator makes the same sequence of choices.
  uint64_t state_ = 20261211;
};

class Generator {
 public:
  explicit Generator(size_t target) : target_(target) {
    const char* words[] = {"中文", "数据", "名称", "北京", "上海", "用户", "订单", "商品",
                           "价格", "地址", "测试", "解析", "结果", "列表", "对象"};
    for (const char* w : words) words_.push_back(platform::Utf8ToGb18030(w));
    // The last record overshoots the target, so the reserve adds an eighth.
    out_.reserve(target + target / 8);
  }

  std::string Run() {
    out_ += '[';
    bool first = true;
    // The size is checked only before each record. A 100-byte target whose first record is 300
    // bytes yields about 302 bytes. A target of 0 yields "[]".
    while (out_.size() < target_) {
      if (!first) out_ += ',';
      first = false;
      Record();
    }
    out_ += ']';
    // Moves the text out, so a Generator makes one document: GenerateDocument calls Run once on a
    // temporary.
    return std::move(out_);
  }

 private:
  // Any change to the order of rng_ calls here changes the document's contents on every machine.
  void Record() {
    out_ += "{\"id\":";
    out_ += std::to_string(counter_++);
    out_ += ",\"name\":";
    String();
    out_ += ",\"price\":";
    Number();
    out_ += ",\"active\":";
    out_ += rng_.Below(2) ? "true" : "false";
    out_ += ",\"note\":null,\"tags\":[";
    for (uint32_t i = 0, n = 1 + rng_.Below(5); i < n; ++i) {
      if (i) out_ += ',';
      String();
    }
    out_ += "],\"";
    // The key is a GB18030 word, so object keys hold non-ASCII bytes as well.
    out_ += words_[rng_.Below(words_.size())];
    out_ += "\":{\"level\":";
    Number();
    out_ += ",\"items\":[";
    for (uint32_t i = 0, n = rng_.Below(4); i < n; ++i) {
      if (i) out_ += ',';
      out_ += "{\"k\":";
      String();
      out_ += ",\"v\":[";
      Number();
      out_ += ',';
      Number();
      out_ += "]}";
    }
    // Closes the items array, then "c", "b", "a", "deep", the word-keyed object and the record:
    // five braces in all.
    out_ += "],\"deep\":{\"a\":{\"b\":{\"c\":[1,[2,[3,{\"d\":\"end\"}]]]}}}}}";
  }

  void String() {
    out_ += '"';
    for (uint32_t i = 0, n = 1 + rng_.Below(4); i < n; ++i) {
      // Cases 0 to 4 each write JSON escapes in their escaped form, one chance in nine each. A
      // word is chosen four times in nine.
      switch (rng_.Below(9)) {
        case 0: out_ += "\\n"; break;
        case 1: out_ += "\\\"quoted\\\""; break;
        case 2: out_ += "C:\\\\path\\/file"; break;
        case 3: out_ += "\\u4e2d\\u6587"; break;
        case 4: out_ += "plain text "; break;
        default: out_ += words_[rng_.Below(words_.size())]; break;
      }
    }
    out_ += '"';
  }

  void Number() {
    char buffer[48];
    switch (rng_.Below(6)) {
      case 0: std::snprintf(buffer, sizeof buffer, "%u", rng_.Next()); break;
      case 1: std::snprintf(buffer, sizeof buffer, "-%u", rng_.Below(100000)); break;
      case 2: std::snprintf(buffer, sizeof buffer, "%u.%02u", rng_.Below(10000), rng_.Below(100)); break;
      case 3:
        std::snprintf(buffer, sizeof buffer, "%u.%uE+%u", rng_.Below(10), rng_.Below(1000), rng_.Below(30));
        break;
      case 4:
        std::snprintf(buffer, sizeof buffer, "-%u.%ue-%u", rng_.Below(10), rng_.Below(1000), rng_.Below(30));
        break;
      default: std::snprintf(buffer, sizeof buffer, "%u", rng_.Below(1000)); break;
    }
    // The longest form, e.g. "-9.999e-29" or ten digits, fits easily in 48 bytes.
    out_ += buffer;
  }

  size_t target_;
  std::string out_;
  std::vector<std::string> words_;
  Random rng_;
  uint64_t counter_ = 0;
};

}  // namespace

std::string GenerateDocument(size_t approximateBytes) { return Generator(approximateBytes).Run(); }

const std::string& FiftyMegabyteDocument() {
  // 50u << 20 is 52,428,800 bytes. It is built on the first call and shared by every later one.
  static const std::string document = GenerateDocument(50u << 20);
  return document;
}

std::string WriteUtf8Copy(const std::string& gb18030, const std::string& fileName) {
  const std::string path = (std::filesystem::temp_directory_path() / fileName).string();
  // Overwrites any file of that name and returns its path.
  std::ofstream(path, std::ios::binary) << platform::Gb18030ToUtf8(gb18030);
  return path;
}

}  // namespace qoxa::bench
