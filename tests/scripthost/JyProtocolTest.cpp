// What each end of the jy channel takes from the other: a header is judged before its payload is
// read, and a Parse request is taken apart within its payload whatever its lengths say.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "scripthost/protocol/JyProtocol.h"

namespace qoxa::script::protocol {
namespace {

Header Make(uint32_t kind, uint32_t flags, uint64_t size) { return Header{static_cast<Kind>(kind), flags, size}; }

TEST(JyProtocol, WorkerMessagesAreAnswersWithAKnownStatusOrParts) {
  constexpr uint64_t kRoom = 100;
  EXPECT_TRUE(IsWorkerMessage(Make(5, 0, 100), kRoom));   // Answer Done
  EXPECT_TRUE(IsWorkerMessage(Make(5, 4, 0), kRoom));     // Answer Overtaken
  EXPECT_TRUE(IsWorkerMessage(Make(6, 0, 7), kRoom));     // Part
  EXPECT_FALSE(IsWorkerMessage(Make(5, 0, 101), kRoom));  // more than the room
  EXPECT_FALSE(IsWorkerMessage(Make(5, 5, 0), kRoom));    // an unknown status
  EXPECT_FALSE(IsWorkerMessage(Make(6, 1, 0), kRoom));    // a part with a status
  EXPECT_FALSE(IsWorkerMessage(Make(1, 0, 0), kRoom));    // Ready once more
  EXPECT_FALSE(IsWorkerMessage(Make(3, 0, 0), kRoom));    // a request
  EXPECT_FALSE(IsWorkerMessage(Make(0xFFFFFFFF, 0, 0), kRoom));
}

TEST(JyProtocol, ProgramRequestsAreTheThreeRequests) {
  EXPECT_TRUE(IsProgramRequest(Make(2, 0, 0)));                   // Release
  EXPECT_TRUE(IsProgramRequest(Make(3, 0, 1000)));                // Parse
  EXPECT_TRUE(IsProgramRequest(Make(4, kAsJson | kInParts, 3)));  // GetValue
  EXPECT_FALSE(IsProgramRequest(Make(2, 0, 1)));                  // Release with a payload
  EXPECT_FALSE(IsProgramRequest(Make(4, 4, 3)));                  // an unknown flag
  EXPECT_FALSE(IsProgramRequest(Make(5, 0, 0)));                  // an answer
  EXPECT_FALSE(IsProgramRequest(Make(0, 0, 0)));
}

std::string ParsePayload(uint32_t nameBytes, const std::string& rest) {
  ParseRequest request{1 << 20, 500, nameBytes};
  std::string payload(sizeof request, '\0');
  std::memcpy(payload.data(), &request, sizeof request);
  return payload + rest;
}

TEST(JyProtocol, ParseMessagesAreTakenApartWithinTheirPayload) {
  const std::string payload = ParsePayload(3, "jy1{\"a\":1}");
  const auto message = ReadParseMessage(payload);
  ASSERT_TRUE(message);
  EXPECT_EQ(message->request.timeLimitMs, 500u);
  EXPECT_EQ(message->name, "jy1");
  EXPECT_EQ(message->text, "{\"a\":1}");
  EXPECT_EQ(ReadParseMessage(ParsePayload(3, "jy1"))->text, "");
  EXPECT_FALSE(ReadParseMessage(ParsePayload(4, "jy1")));                       // a name longer than the payload
  EXPECT_FALSE(ReadParseMessage(ParsePayload(0xFFFFFFFF, "jy1")));              // a length near the type's end
  EXPECT_FALSE(ReadParseMessage(payload.substr(0, sizeof(ParseRequest) - 1)));  // a request cut short
}

}  // namespace
}  // namespace qoxa::script::protocol
