#pragma once
// A regular expression compiled once and searched for in many short texts (the labels of a tree
// filter), with the pattern syntax of Regex.
#include <memory>
#include <string>
#include <string_view>

namespace qoxa::app {

class RegexSearch {
 public:
  // `pattern` in GB18030. Valid() is false when it does not compile.
  RegexSearch(std::string_view pattern, bool caseSensitive);
  ~RegexSearch();
  RegexSearch(RegexSearch&&) noexcept;
  RegexSearch& operator=(RegexSearch&&) noexcept;

  bool Valid() const { return compiled_ != nullptr; }
  // True when the pattern matches somewhere in `text` (GB18030). A search that would take too
  // long (runaway backtracking) counts as no match.
  bool Found(std::string_view text);

 private:
  struct Compiled;
  std::unique_ptr<Compiled> compiled_;
  std::string utf8_;  // the text converted, reused from one search to the next
};

}  // namespace qoxa::app
