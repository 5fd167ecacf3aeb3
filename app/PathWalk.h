#pragma once
// Following a path read into steps through the items of an imported tree, and the names close to
// one that is not there.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/PathForm.h"

namespace qoxa::app {

class TreeItems;

// Follows `steps` from the root item. Answers how many steps were found and sets `item` to the
// item the last found step names (the root, 0, when none was). A repeated member name names its
// first occurrence, whose value every engine of the strict readers shows. The tree must have items.
size_t WalkSteps(const TreeItems& items, const std::vector<PathStep>& steps, int& item);

// The path of `item` written with the steps of `form` (not yet rewritten).
std::string ItemPathInForm(const TreeItems& items, size_t item, const PathForm& form);

// At most `most` member names of the object of `item` within a small edit distance of `missing`
// (counted in characters), nearest first and in document order among equals.
std::vector<std::string> CloseMemberNames(const TreeItems& items, int item, std::string_view missing, size_t most = 3);

}  // namespace qoxa::app
