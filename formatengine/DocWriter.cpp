// The format command's writer straight from a tree document: the text Format writes for the
// nodes FromDoc would make, without making them.
#include <algorithm>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "formatengine/ByteText.h"
#include "formatengine/JsonCodec.h"
#include "formatengine/NumberText.h"
#include "platform/WorkProgress.h"
#include "treeengine/JsonDoc.h"

namespace qoxa::format {
namespace {

using tree::DocType;

// Bytes collected before they are handed on, and values written between two progress reports.
constexpr size_t kFlushBytes = size_t{1} << 20;
constexpr int kValuesPerReport = 1 << 16;

// A member as FromDoc keeps it: each distinct name once, in key order, with the value its first
// occurrence has.
struct NamedValue {
  std::string_view name;
  int node;
};

class DocWriter {
 public:
  DocWriter(const tree::JsonDoc& doc, std::string_view indentUnit, std::string& out,
            const std::function<void(std::string&)>& flush, const platform::ProgressStep* progress)
      : doc_(doc), indentUnit_(indentUnit), out_(out), flush_(flush), progress_(progress) {}

  bool Write(int root) {
    if (!Begin(root, 0)) return true;
    while (open_ > 0) {
      Frame& frame = frames_[open_ - 1];
      const size_t count = frame.array ? frame.elements.size() : frame.members.size();
      if (frame.next == count) {
        Close(frame.level, frame.array ? ']' : '}');
        --open_;
        continue;
      }
      if (frame.next > 0) out_ += ",\r\n";
      Indent(frame.level + 1);
      const size_t index = frame.next++;
      int child;
      if (frame.array) {
        child = frame.elements[index];
      } else {
        const NamedValue& member = frame.members[index];
        out_ += '"';
        AppendEscaped(out_, member.name, doc_.NameKeepsEscapes(member.name));
        out_ += "\" : ";
        child = member.node;
      }
      Begin(child, frame.level + 1);  // may push a frame: `frame` is not used after this
      if (out_.size() >= kFlushBytes && flush_) flush_(out_);
      if (--reportCountdown_ == 0) {
        reportCountdown_ = kValuesPerReport;
        if (progress_ != nullptr &&
            !progress_->Report(static_cast<uint64_t>(child), static_cast<uint64_t>(doc_.ValueCount())))
          return false;
      }
    }
    if (flush_) flush_(out_);
    return true;
  }

 private:
  // An open container: its level, its children and the next of them. Frames are reused level by
  // level, so their member lists keep their storage; an explicit stack, so any depth is safe.
  struct Frame {
    int level = 0;
    bool array = false;
    std::span<const int32_t> elements;
    std::vector<NamedValue> members;
    size_t next = 0;
  };

  void Indent(int level) {
    if (level <= 0 || indentUnit_.empty()) return;
    const size_t size = static_cast<size_t>(level) * indentUnit_.size();
    while (indents_.size() < size) indents_ += indentUnit_;  // the deepest level seen so far
    out_.append(indents_, 0, size);
  }

  void Close(int level, char bracket) {
    out_ += "\r\n";
    Indent(level);
    out_ += bracket;
  }

  Frame& Push(int level, bool array) {
    if (open_ == frames_.size()) frames_.emplace_back();
    Frame& frame = frames_[open_++];
    frame.level = level;
    frame.array = array;
    frame.next = 0;
    return frame;
  }

  // Writes a scalar whole, or the opening of a container and pushes its frame; false for a node
  // the document does not know (nothing is written for it).
  bool Begin(int node, int level) {
    const std::optional<tree::DocValue> value = doc_.Value(node);
    if (!value) return false;
    switch (value->type) {
      case DocType::Integer:
      case DocType::Decimal: {
        // A number keeps its token when that is a JSON number; the reader's other forms (.5,
        // 007, 1-2) go through a double.
        const std::string_view token = doc_.ValueView(node);
        if (IsJsonNumber(token)) {
          out_ += token;
        } else if (value->type == DocType::Integer) {
          AppendLong(out_, TruncateToLong(static_cast<double>(doc_.LongValue({}, node))));
        } else {
          AppendJsonDouble(out_, doc_.NumberValue({}, node));
        }
        break;
      }
      case DocType::Boolean: out_ += value->aux == 1 ? "true" : "false"; break;
      case DocType::String:
        out_ += '"';
        AppendEscaped(out_, doc_.ValueView(node), value->aux == tree::kStringKeepsEscapes);
        out_ += '"';
        break;
      case DocType::Array: {
        out_ += "[\r\n";
        const std::span<const int32_t> elements = doc_.Elements(node);
        if (elements.empty()) {
          Close(level, ']');
          break;
        }
        Push(level, true).elements = elements;
        break;
      }
      case DocType::Object: {
        out_ += "{\r\n";
        doc_.ListMembers(node, listed_);
        if (listed_.empty()) {
          Close(level, '}');
          break;
        }
        Frame& frame = Push(level, false);
        frame.members.clear();
        for (const tree::DocMember& member : listed_)
          frame.members.push_back({doc_.NameAt(member.nameStart), member.nodeId});
        const auto keyOrder = [](const NamedValue& a, const NamedValue& b) {
          return JsonNode::KeyOrder()(a.name, b.name);
        };
        if (frame.members.size() <= 16) {
          for (size_t i = 1; i < frame.members.size(); ++i)
            for (size_t k = i; k > 0 && keyOrder(frame.members[k], frame.members[k - 1]); --k)
              std::swap(frame.members[k], frame.members[k - 1]);
        } else {
          std::sort(frame.members.begin(), frame.members.end(), keyOrder);
        }
        // A repeated name is written once, with the value of its first occurrence (which every
        // occurrence's entry names).
        frame.members.erase(std::unique(frame.members.begin(), frame.members.end(),
                                        [](const NamedValue& a, const NamedValue& b) { return a.name == b.name; }),
                            frame.members.end());
        break;
      }
      case DocType::Null:
      case DocType::NotFound: out_ += "null"; break;
    }
    return true;
  }

  const tree::JsonDoc& doc_;
  const std::string_view indentUnit_;
  std::string& out_;
  const std::function<void(std::string&)>& flush_;
  const platform::ProgressStep* progress_;
  std::string indents_;  // indentUnit repeated for the deepest level seen so far
  std::vector<Frame> frames_;
  size_t open_ = 0;  // frames_[0 .. open_) are the open containers, innermost last
  std::vector<tree::DocMember> listed_;
  int reportCountdown_ = kValuesPerReport;
};

}  // namespace

bool JsonCodec::FormatDocument(const tree::JsonDoc& doc, std::string& out,
                               const std::function<void(std::string&)>& flush,
                               const platform::ProgressStep* progress) const {
  return DocWriter(doc, indentUnit_, out, flush, progress).Write(doc.FindFromRoot());
}

}  // namespace qoxa::format
