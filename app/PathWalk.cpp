#include "app/PathWalk.h"

#include <algorithm>
#include <optional>

#include "app/TreeItems.h"
#include "platform/CodePage.h"
#include "treeengine/JsonDoc.h"

namespace qoxa::app {
namespace {

// The child item of `item` whose node is `node` (the first one); -1 when there is none. The items
// of a subtree follow their container's item, and the first item after it has a parent before it.
int ChildItemOf(const TreeItems& items, int item, int node) {
  for (size_t at = static_cast<size_t>(item) + 1; at < items.Size() && items.Parent(at) >= item; ++at) {
    if (items.Parent(at) == item && items.Node(at) == node) return static_cast<int>(at);
  }
  return -1;
}

// A name the tree document holds with \u escapes kept as written (U+0000, lone surrogates), as a
// typed path's quoted name reads once its escapes are decoded.
std::string DecodedKeptName(std::string_view name) {
  std::string quoted = "'";
  for (const char c : name) {
    // No byte of a multi-byte GB18030 character is a quote or a line break.
    if (c == '\'') quoted += "\\'";
    else if (c == '\n') quoted += "\\n";
    else if (c == '\r') quoted += "\\r";
    else quoted += c;
  }
  quoted += '\'';
  size_t at = 0;
  std::string decoded;
  return ReadQuotedName(quoted, at, decoded) ? decoded : std::string(name);
}

// The node of the step below `node`; -1 when there is none.
int NodeOfStep(const tree::JsonDoc& document, int node, const PathStep& step, std::vector<tree::DocMember>& members) {
  switch (document.NodeType(node)) {
    case tree::DocType::Array: {
      if (step.index == PathStep::kNoIndex) return -1;
      const std::span<const int32_t> elements = document.Elements(node);
      return step.index < elements.size() ? elements[step.index] : -1;
    }
    case tree::DocType::Object:
      if (!step.member) return -1;
      document.ListMembers(node, members);
      for (const tree::DocMember& member : members) {
        if (document.NameAt(member.nameStart) == step.name) return member.nodeId;
      }
      for (const tree::DocMember& member : members) {
        const std::string_view name = document.NameAt(member.nameStart);
        if (document.NameKeepsEscapes(name) && DecodedKeptName(name) == step.name) return member.nodeId;
      }
      return -1;
    default: return -1;
  }
}

std::vector<std::string_view> Characters(std::string_view text) {
  std::vector<std::string_view> characters;
  for (size_t at = 0; at < text.size();) {
    const size_t length = platform::Gb18030CharLength(text, at);
    characters.push_back(text.substr(at, length));
    at += length;
  }
  return characters;
}

// The edit distance of two texts in characters, or more than `limit` when it exceeds it.
size_t EditDistance(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b, size_t limit) {
  const size_t gap = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
  if (gap > limit) return limit + 1;
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    size_t best = row[0];
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
      best = std::min(best, row[j]);
    }
    if (best > limit) return limit + 1;
  }
  return row[b.size()];
}

}  // namespace

size_t WalkSteps(const TreeItems& items, const std::vector<PathStep>& steps, int& item) {
  item = 0;
  const tree::JsonDoc& document = items.Document();
  std::vector<tree::DocMember> members;
  size_t found = 0;
  for (const PathStep& step : steps) {
    const int node = NodeOfStep(document, items.Node(static_cast<size_t>(item)), step, members);
    const int child = node < 0 ? -1 : ChildItemOf(items, item, node);
    if (child < 0) break;
    item = child;
    ++found;
  }
  return found;
}

std::string ItemPathInForm(const TreeItems& items, size_t item, const PathForm& form) {
  std::vector<size_t> chain;
  for (size_t at = item; at < items.Size() && items.Parent(at) >= 0; at = static_cast<size_t>(items.Parent(at)))
    chain.push_back(at);
  const tree::JsonDoc& document = items.Document();
  std::string path;
  for (auto step = chain.rbegin(); step != chain.rend(); ++step) {
    const int container = items.Node(static_cast<size_t>(items.Parent(*step)));
    const int node = items.Node(*step);
    if (document.NodeType(container) == tree::DocType::Array) {
      form.appendElementStep(static_cast<size_t>(document.ElementIndexOf(container, node)), path);
    } else if (const std::optional<int32_t> name = document.MemberNameOf(container, node)) {
      form.appendMemberStep(document.NameAt(*name), document.NameKeepsEscapes(document.NameAt(*name)), path);
    }
  }
  return path;
}

std::vector<std::string> CloseMemberNames(const TreeItems& items, int item, std::string_view missing, size_t most) {
  const tree::JsonDoc& document = items.Document();
  const int node = items.Node(static_cast<size_t>(item));
  if (document.NodeType(node) != tree::DocType::Object || missing.empty()) return {};
  std::vector<tree::DocMember> members;
  document.ListMembers(node, members);
  const std::vector<std::string_view> wanted = Characters(missing);
  // A third of the name's length, at least one and at most three edits.
  const size_t limit = std::clamp<size_t>(wanted.size() / 3, 1, 3);
  struct Close {
    size_t distance;
    size_t order;
    std::string_view name;
  };
  std::vector<Close> close;
  for (size_t i = 0; i < members.size(); ++i) {
    const std::string_view name = document.NameAt(members[i].nameStart);
    const size_t distance = EditDistance(wanted, Characters(name), limit);
    if (distance <= limit && distance > 0) close.push_back({distance, i, name});
  }
  std::stable_sort(close.begin(), close.end(), [](const Close& a, const Close& b) { return a.distance < b.distance; });
  std::vector<std::string> names;
  for (const Close& c : close) {
    if (names.size() == most) break;
    if (std::find(names.begin(), names.end(), c.name) == names.end()) names.emplace_back(c.name);
  }
  return names;
}

}  // namespace qoxa::app
