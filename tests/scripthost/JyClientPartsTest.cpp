// A big value's JSON text read from the worker in parts: the parts make the text the worker
// writes at once; a request made meanwhile overtakes the writing and the document stays; a limit
// met after the first part stops the request.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>

#include "scripthost/JyClient.h"

namespace qoxa::script {
namespace {

using namespace std::chrono_literals;

// `count` objects with a number and a string each (about 25 bytes apiece).
std::string BigArray(int count) {
  std::string text = "[";
  for (int i = 0; i < count; ++i) {
    if (i > 0) text += ",";
    text += "{\"i\":" + std::to_string(i) + ",\"s\":\"v" + std::to_string(i) + "\"}";
  }
  return text + "]";
}

// Reads the rest of the parts; the text as the parts leave it and the last step.
JyPartStep ReadRest(JyClient& jy, std::string& text, JyStatus& status) {
  for (;;) {
    const JyPartStep step = jy.ReadPart(text, std::numeric_limits<size_t>::max(), 50ms, status);
    if (step != JyPartStep::More) return step;
  }
}

class JyClientParts : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = GetJyLimits();
    ASSERT_TRUE(jy_.Parse(BigArray(200000)).hasValue);
  }
  void TearDown() override { SetJyLimits(saved_); }

  JyClient jy_;
  JyLimits saved_;
};

TEST_F(JyClientParts, PartsJoinedAreTheTextWrittenAtOnce) {
  const std::string whole = jy_.GetValue("", true).text;
  JyReply first = jy_.GetJsonInParts("");
  ASSERT_EQ(first.status, JyStatus::Answered);
  ASSERT_TRUE(first.more);
  EXPECT_LT(first.text.size(), whole.size() / 4);
  EXPECT_TRUE(jy_.PartsPending());
  JyStatus status = JyStatus::Answered;
  EXPECT_EQ(ReadRest(jy_, first.text, status), JyPartStep::Last);
  EXPECT_EQ(first.text, whole);
  EXPECT_FALSE(jy_.PartsPending());
  // A small value comes whole.
  const JyReply small = jy_.GetJsonInParts("[7]");
  EXPECT_FALSE(small.more);
  EXPECT_EQ(small.text, R"({"i":7,"s":"v7"})");
}

TEST_F(JyClientParts, ARequestOvertakesTheValueBeingWrittenAndTheDocumentStays) {
  ASSERT_TRUE(jy_.GetJsonInParts("").more);
  const uint64_t request = jy_.PartsRequest();
  EXPECT_EQ(jy_.GetValue("[199999].s", true).text, "\"v199999\"");
  EXPECT_FALSE(jy_.PartsPending());
  EXPECT_TRUE(jy_.HoldsDocument());
  // The next value in parts is whole again, and counted as another request.
  const std::string whole = jy_.GetValue("", true).text;
  JyReply again = jy_.GetJsonInParts("");
  ASSERT_TRUE(again.more);
  EXPECT_NE(jy_.PartsRequest(), request);
  JyStatus status = JyStatus::Answered;
  EXPECT_EQ(ReadRest(jy_, again.text, status), JyPartStep::Last);
  EXPECT_EQ(again.text, whole);
  // Releasing the document while a value is written, then parsing another.
  ASSERT_TRUE(jy_.GetJsonInParts("").more);
  jy_.Release();
  EXPECT_FALSE(jy_.HoldsDocument());
  ASSERT_TRUE(jy_.Parse("{\"a\":[1,2]}").hasValue);
  EXPECT_EQ(jy_.GetValue("a[1]", true).text, "2");
}

// With a time limit shorter than the engine takes to write the whole text, the request stops at
// the limit: at once, or after its first part; the parts are then no value.
TEST_F(JyClientParts, ALimitMetAfterTheFirstPartStopsTheRequest) {
  ASSERT_TRUE(jy_.Parse(BigArray(800000)).hasValue);
  JyLimits limits = saved_;
  limits.baseTime = 20ms;
  limits.timePerMegabyte = 0ms;
  SetJyLimits(limits);
  JyReply first = jy_.GetJsonInParts("");
  JyStatus status = first.status;
  if (first.status == JyStatus::Answered) {
    ASSERT_TRUE(first.more);
    EXPECT_EQ(ReadRest(jy_, first.text, status), JyPartStep::Stopped);
  }
  EXPECT_EQ(status, JyStatus::TimeLimit);
  EXPECT_FALSE(jy_.HoldsDocument());
  SetJyLimits(saved_);
  ASSERT_TRUE(jy_.Parse("[3]").hasValue);
  EXPECT_EQ(jy_.GetValue("[0]", true).text, "3");
}

}  // namespace
}  // namespace qoxa::script
