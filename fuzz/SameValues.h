#pragma once
// Whether two tree documents hold the same values: the same types, strings with the same bytes
// (and the same escapes kept as written), numbers with the same tokens, the same member names in
// the same order, walked with an explicit stack. On the first difference it prints both sides.
#include <algorithm>
#include <cstdio>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "treeengine/JsonDoc.h"

namespace qoxa::fuzz {

// A number token as JSON writes it: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
inline bool IsJsonNumber(std::string_view token) {
  size_t at = 0;
  const auto digits = [&] {
    const size_t from = at;
    while (at < token.size() && token[at] >= '0' && token[at] <= '9') ++at;
    return at - from;
  };
  if (at < token.size() && token[at] == '-') ++at;
  const size_t whole = digits();
  if (whole == 0 || (whole > 1 && token[at - whole] == '0')) return false;
  if (at < token.size() && token[at] == '.') {
    ++at;
    if (digits() == 0) return false;
  }
  if (at < token.size() && (token[at] == 'e' || token[at] == 'E')) {
    ++at;
    if (at < token.size() && (token[at] == '+' || token[at] == '-')) ++at;
    if (digits() == 0) return false;
  }
  return at == token.size();
}

inline bool IsNumber(tree::DocType type) { return type == tree::DocType::Integer || type == tree::DocType::Decimal; }

// Compares value `nodeA` of `a` (and everything in it) with value `nodeB` of `b`. With
// `asWritten`, `b` read what a writer wrote of `a`: a name repeated in an object of `a` counts
// once (with its first value), members may come in another order, and a number token the lenient
// reader took that is no JSON number may come back as any JSON number.
inline bool SameValues(const tree::JsonDoc& a, const tree::JsonDoc& b, int nodeA = 1, int nodeB = 1,
                       bool asWritten = false) {
  const auto differ = [](const char* what, std::string_view left, std::string_view right) {
    std::fprintf(stderr, "documents differ: %s\n", what);
    PrintBytes("first", left);
    PrintBytes("second", right);
    return false;
  };
  if ((a.ValueCount() == 0) != (b.ValueCount() == 0)) return differ("one is empty", {}, {});
  if (a.ValueCount() == 0) return true;
  std::vector<std::pair<int, int>> pending{{nodeA, nodeB}};
  std::vector<tree::DocMember> membersA, membersB;
  while (!pending.empty()) {
    const auto [nextA, nextB] = pending.back();
    pending.pop_back();
    const auto valueA = a.Value(nextA);
    const auto valueB = b.Value(nextB);
    if (!valueA || !valueB) return differ("a node is missing", {}, {});
    if (asWritten && IsNumber(valueA->type) && !IsJsonNumber(a.ValueView(nextA))) {
      if (!IsNumber(valueB->type) || !IsJsonNumber(b.ValueView(nextB)))
        return differ("a number written", a.ValueView(nextA), b.ValueView(nextB));
      continue;
    }
    if (valueA->type != valueB->type) return differ("types", a.ValueView(nextA), b.ValueView(nextB));
    switch (valueA->type) {
      case tree::DocType::Object: {
        a.ListMembers(nextA, membersA);
        b.ListMembers(nextB, membersB);
        if (asWritten) {
          std::unordered_set<std::string_view> seen;
          std::erase_if(membersA, [&](const tree::DocMember& m) { return !seen.insert(a.NameAt(m.nameStart)).second; });
          // The writer chooses its own order of the members.
          const auto byName = [](const tree::JsonDoc& doc) {
            return [&doc](const tree::DocMember& x, const tree::DocMember& y) {
              return doc.NameAt(x.nameStart) < doc.NameAt(y.nameStart);
            };
          };
          std::sort(membersA.begin(), membersA.end(), byName(a));
          std::sort(membersB.begin(), membersB.end(), byName(b));
        }
        if (membersA.size() != membersB.size()) return differ("member counts", {}, {});
        for (size_t i = 0; i < membersA.size(); ++i) {
          const std::string_view nameA = a.NameAt(membersA[i].nameStart);
          const std::string_view nameB = b.NameAt(membersB[i].nameStart);
          if (nameA != nameB) return differ("member names", nameA, nameB);
          pending.emplace_back(membersA[i].nodeId, membersB[i].nodeId);
        }
        break;
      }
      case tree::DocType::Array: {
        const auto elementsA = a.Elements(nextA);
        const auto elementsB = b.Elements(nextB);
        if (elementsA.size() != elementsB.size()) return differ("element counts", {}, {});
        for (size_t i = 0; i < elementsA.size(); ++i) pending.emplace_back(elementsA[i], elementsB[i]);
        break;
      }
      default:
        if (a.ValueView(nextA) != b.ValueView(nextB) || valueA->aux != valueB->aux) {
          return differ("values", a.ValueView(nextA), b.ValueView(nextB));
        }
    }
  }
  return true;
}

}  // namespace qoxa::fuzz
