// The codec's parse road: a private JsonDoc reads the text, FromDoc copies it into JsonNodes.
#include "formatengine/JsonCodec.h"

#include <algorithm>

#include "formatengine/NumberText.h"
#include "treeengine/JsonDoc.h"

namespace qoxa::format {

using tree::DocType;

JsonNode JsonCodec::MakeLong(int64_t v) const {
  JsonNode node;
  node.SetLong(v);
  return node;
}

JsonNode JsonCodec::MakeDouble(double v) const {
  JsonNode node;
  node.SetDouble(v);
  return node;
}

JsonNode JsonCodec::MakeString(std::string_view s) const {
  JsonNode node;
  node.SetString(s);
  return node;
}

JsonNode JsonCodec::MakeBool(bool b) const {
  JsonNode node;
  node.SetBool(b);
  return node;
}

JsonNode JsonCodec::ParseToNode(std::string_view source, ParseResult& result) const {
  tree::JsonDoc doc;
  std::string error;
  const bool ok = doc.ParseText(source, false, &error);
  result.ok = ok;
  if (ok) {
    FromDoc(doc, result.node);
  } else {
    result.message = error;
    result.node.SetNull();
  }
  return result.node;  // cheap: the children are shared until one side changes them
}

// The document is walked with an explicit stack, and every child is built in place inside its
// parent (no subtree is copied), so the copy takes time linear in the document.
int JsonCodec::FromDoc(const tree::JsonDoc& doc, JsonNode& target, std::optional<int> item) const {
  const int root = item ? *item : doc.FindFromRoot();
  const DocType rootType = doc.TypeOf({}, root);
  switch (rootType) {
    case DocType::Array: target.TypeName("array"); break;  // no reset: adds to what the target holds
    case DocType::Object: target.TypeName("object"); break;
    case DocType::Null:
    case DocType::Integer:
    case DocType::Decimal:
    case DocType::Boolean:
    case DocType::String: break;  // a scalar replaces what the target holds (below)
    default: return 0;
  }

  struct Frame {
    JsonNode* node;
    int id;
    bool array;
    int count;
    int next;
    std::vector<std::string> names;  // an object's distinct names, in key order
  };
  // Frames are reused level by level (their name lists keep their capacity).
  std::vector<Frame> frames;
  size_t depth = 0;
  auto open = [&](JsonNode& node, int id, bool array) {
    if (depth == frames.size()) frames.emplace_back();
    Frame& frame = frames[depth++];
    frame.node = &node;
    frame.id = id;
    frame.array = array;
    frame.next = 0;
    if (array) {
      frame.count = doc.ElementCount({}, id);
      if (frame.count > 0)
        node.OwnChildren().elements.reserve(node.StoredElements().size() + static_cast<size_t>(frame.count));
      return;
    }
    // A repeated name keeps the value of its first occurrence (MemberByName finds that one), so
    // each distinct name is copied once. Copying in key order needs no sorting afterwards. An
    // empty name is a name like any other.
    doc.MemberNames({}, id, frame.names);
    if (frame.names.size() <= 16) {
      for (size_t i = 1; i < frame.names.size(); ++i)
        for (size_t k = i; k > 0 && JsonNode::KeyOrder()(frame.names[k], frame.names[k - 1]); --k)
          std::swap(frame.names[k], frame.names[k - 1]);
    } else {
      std::sort(frame.names.begin(), frame.names.end(), JsonNode::KeyOrder());
    }
    frame.names.erase(std::unique(frame.names.begin(), frame.names.end()), frame.names.end());
    frame.count = static_cast<int>(frame.names.size());
    if (frame.count > 0) node.OwnChildren().members.reserve(node.StoredMembers().size() + frame.names.size());
  };
  // Fills a fresh child in its stored form; a container gets a frame. A number keeps its token
  // when that is a JSON number; the reader's other forms (.5, 007, 1-2) go through a double.
  auto fill = [&](JsonNode& child, int id) {
    const std::optional<tree::DocValue> value = doc.Value(id);
    switch (value ? value->type : DocType::NotFound) {
      case DocType::Integer:
      case DocType::Decimal: {
        const bool isLong = value->type == DocType::Integer;
        std::string token = doc.ValueText({}, id);
        if (!IsJsonNumber(token)) {
          token.clear();
          if (isLong) {
            AppendLong(token, TruncateToLong(static_cast<double>(doc.LongValue({}, id))));
          } else {
            AppendJsonDouble(token, doc.NumberValue({}, id));
          }
        }
        child.SetNumberToken(isLong ? JsonNode::Word::Long : JsonNode::Word::Double, std::move(token));
        break;
      }
      case DocType::Boolean:
        child.word_ = JsonNode::Word::Bool;
        child.value_ = doc.BoolValue({}, id) ? "true" : "false";
        break;
      case DocType::String:
        child.word_ = JsonNode::Word::String;
        child.value_ = doc.ValueText({}, id);
        child.keepsEscapes_ = value->aux == tree::kStringKeepsEscapes;
        break;
      case DocType::Array:
        child.word_ = JsonNode::Word::Array;
        open(child, id, true);
        break;
      case DocType::Object:
        child.word_ = JsonNode::Word::Object;
        open(child, id, false);
        break;
      default: break;  // null, or an id the document does not know: a null child
    }
  };

  if (rootType != DocType::Array && rootType != DocType::Object) {
    target.Reset();
    fill(target, root);
    return 1;
  }
  open(target, root, rootType == DocType::Array);
  while (depth > 0) {
    Frame& f = frames[depth - 1];
    if (f.next == f.count) {
      --depth;
      continue;
    }
    const int position = ++f.next;
    JsonNode* node = f.node;
    if (f.array) {
      JsonNode& child = node->OwnChildren().elements.emplace_back();
      fill(child, doc.ElementAt({}, f.id, position));  // may open a frame: `f` is not used after this
    } else {
      std::string& name = f.names[static_cast<size_t>(position - 1)];
      const int id = doc.MemberByName({}, f.id, name);
      const bool nameKeepsEscapes = doc.NameKeepsEscapes(name);
      node->AppendMember(std::move(name), JsonNode());
      JsonNode& child = node->children_->members.back().second;
      child.nameKeepsEscapes_ = nameKeepsEscapes;
      fill(child, id);  // may open a frame
    }
  }
  return 1;
}

}  // namespace qoxa::format
