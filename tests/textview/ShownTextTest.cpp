// Every character of a row is laid out on that row: none that the view shows makes Qt's text
// layout end the line early (which would hide the rest of the row).
#include <gtest/gtest.h>

#include <QFont>
#include <QTextLayout>
#include <vector>

#include "textview/ShownText.h"

namespace qoxa::textview {
namespace {

TEST(ShownText, NoCharacterEndsARowsLayout) {
  std::vector<unsigned> breaking;
  for (char32_t c = 0; c < 0x10000; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    QString row = QStringLiteral("ab");
    AppendUnits(row, Shown(c));
    row += QStringLiteral("cd");
    QTextLayout layout(row, QFont());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    if (line.textLength() < row.size()) breaking.push_back(static_cast<unsigned>(c));
    layout.endLayout();
  }
  EXPECT_EQ(breaking, std::vector<unsigned>{});
}

}  // namespace
}  // namespace qoxa::textview
