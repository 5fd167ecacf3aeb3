// The zy result text: whole below the limit, cut and ended by its line above it.
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/ZyResultText.h"
#include "zyengine/ZyJson.h"

namespace qoxa::app::testing {
namespace {

TEST(ZyResultText, CutAtTheLimitWithItsLine) {
  zy::ZyJson doc;
  ASSERT_EQ(doc.Parse(R"({"a":[1,2,3],"b":"x"})"), 1);
  const std::string whole = doc.ToText("", true);
  EXPECT_EQ(ZyResultText(doc, "", true), whole);
  EXPECT_EQ(ZyResultText(doc, "", true, whole.size()), whole);
  EXPECT_EQ(ZyResultText(doc, "", true, 10), whole.substr(0, 10) + "\r\n" + Gb("……（结果超过256MB，已截断）"));
  EXPECT_EQ(ZyResultText(doc, "a", false, 4), "[1,2\r\n" + Gb("……（结果超过256MB，已截断）"));
  EXPECT_EQ(ZyResultText(doc, "missing", true, 4), "");
}

}  // namespace
}  // namespace qoxa::app::testing
