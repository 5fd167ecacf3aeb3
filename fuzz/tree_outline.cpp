// The tree view's outline after any opening and closing shows the rows a plain model shows: every
// item whose items above are all open, in list order, each at its row. The tree's shape comes from
// the input (nesting and runs of values spanning several blocks of items), then the steps.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/TreeImport.h"
#include "app/TreeItems.h"
#include "app/TreeOutline.h"
#include "fuzz/FuzzCheck.h"

namespace {

using qoxa::app::TreeItems;
using qoxa::app::TreeOutline;

// A JSON text of arrays whose shape the bytes choose.
std::string ShapeOf(FuzzedDataProvider& input) {
  std::string text = "[";
  int depth = 1;
  const size_t steps = input.ConsumeIntegralInRange<size_t>(0, 200);
  for (size_t i = 0; i < steps && input.remaining_bytes() > 0; ++i) {
    const auto byte = input.ConsumeIntegral<uint8_t>();
    if (text.back() != '[') text += ',';
    if (byte % 4 == 0 && depth < 100) {
      text += '[';
      ++depth;
    } else if (byte % 4 == 1 && depth > 1) {
      text += "0]";
      --depth;
    } else {
      for (int k = 0; k < byte / 4; ++k) text += "0,";
      text += '0';
    }
  }
  while (depth-- > 0) text += text.back() == '[' ? "]" : ",0]";
  return text;
}

std::vector<int> ExpectedRows(const TreeItems& items, const std::vector<bool>& open) {
  std::vector<int> rows;
  std::vector<bool> shown(items.Size());
  for (size_t item = 0; item < items.Size(); ++item) {
    const int parent = items.Parent(item);
    shown[item] = parent < 0 || (shown[static_cast<size_t>(parent)] && open[static_cast<size_t>(parent)]);
    if (shown[item]) rows.push_back(static_cast<int>(item));
  }
  return rows;
}

// Every row as a view paints them; the item of a row and the row of an item at rows spread over
// the outline and at both ends of every block of items.
void CheckOutline(const TreeOutline& outline, const TreeItems& items, const std::vector<bool>& open) {
  const std::vector<int> expected = ExpectedRows(items, open);
  QOXA_FUZZ_CHECK(outline.RowCount() == static_cast<int>(expected.size()));
  size_t row = 0;
  for (int item = outline.ItemAt(0); item >= 0; item = outline.NextShown(item), ++row) {
    QOXA_FUZZ_CHECK(row < expected.size() && item == expected[row]);
    const bool sampled = row % 97 == 0 || item % 1024 == 0 || item % 1024 == 1023 || row + 1 == expected.size();
    if (sampled) {
      QOXA_FUZZ_CHECK(outline.ItemAt(static_cast<int>(row)) == item && outline.RowOf(item) == static_cast<int>(row));
    }
  }
  QOXA_FUZZ_CHECK(row == expected.size());
  for (size_t item = 0; item < items.Size(); ++item) {
    const int i = static_cast<int>(item);
    QOXA_FUZZ_CHECK(outline.IsOpen(i) == open[item]);
    QOXA_FUZZ_CHECK(outline.IsShown(i) == std::binary_search(expected.begin(), expected.end(), i));
    QOXA_FUZZ_CHECK(outline.Parent(i) == items.Parent(item));
  }
  QOXA_FUZZ_CHECK(outline.ItemAt(-1) == -1 && outline.ItemAt(outline.RowCount()) == -1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const auto items = qoxa::app::ComputeTreeItems(ShapeOf(input), qoxa::app::Mode::Jy);
  const int count = static_cast<int>(items->Size());
  std::vector<bool> open(static_cast<size_t>(count));
  TreeOutline outline(*items);
  CheckOutline(outline, *items, open);
  for (int step = 0; step < 32 && input.remaining_bytes() > 0; ++step) {
    const int item = input.ConsumeIntegralInRange<int>(0, count - 1);
    const bool opening = input.ConsumeBool();
    const bool hasChildren = items->ChildCount(static_cast<size_t>(item)) > 0;
    switch (input.ConsumeIntegralInRange<int>(0, 2)) {
      case 0: {  // the item and everything below it
        outline.SetOpenBelow(item, opening);
        for (int below = item; below < count; ++below) {
          int above = below;
          while (above > item) above = items->Parent(static_cast<size_t>(above));
          if (above != item) break;
          open[static_cast<size_t>(below)] = opening && items->ChildCount(static_cast<size_t>(below)) > 0;
        }
        break;
      }
      case 1:  // made visible
        outline.OpenAbove(item);
        for (int above = items->Parent(static_cast<size_t>(item)); above >= 0;
             above = items->Parent(static_cast<size_t>(above)))
          open[static_cast<size_t>(above)] = true;
        break;
      default: {
        const bool after = opening && hasChildren;
        QOXA_FUZZ_CHECK(outline.SetOpen(item, opening) == (open[static_cast<size_t>(item)] != after));
        open[static_cast<size_t>(item)] = after;
      }
    }
    CheckOutline(outline, *items, open);
  }
  return 0;
}
