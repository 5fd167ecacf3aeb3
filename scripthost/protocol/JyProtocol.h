#pragma once
// The messages between the jy client and its worker process. Both ends are built from the same
// sources, so the fields travel in the machine's own byte order.
//
// Every message is a header followed by `size` bytes of payload:
//   worker -> client  Ready (once, when the engine has started and the sandbox holds)
//   client -> worker  Release: drop the parsed document                    -> Answer
//                     Parse: ParseRequest, the variable name, the text     -> Answer (Done: it has a value)
//                     GetValue (flags: kAsJson): the path                  -> Answer with the text
//                     GetValue (flags: kAsJson | kInParts): the path       -> Part... Answer
// A value asked for in parts may come as Part messages, each the next piece of its text, before
// the Answer, which then holds the rest (usually nothing). An Answer with status DoneAfresh holds
// the whole text, which takes the place of the parts sent before it; any other status than Done
// drops them too. A request that arrives while a value is being written in parts stops it: that
// value is answered Overtaken, and the new request is served next.
// A script error is no failure of the protocol: Parse answers Failed, GetValue an empty text.
// A library of its own, so that the worker links no part of the client and the client no part of
// the engine.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qoxa::script::protocol {

enum class Kind : uint32_t { Ready = 1, Release, Parse, GetValue, Answer, Part };

enum class Status : uint32_t {
  Done = 0,
  Failed = 1,       // Parse: the text has no value (or is no valid expression)
  OutOfMemory = 2,  // the request passed the memory limit; the worker must be replaced
  DoneAfresh = 3,   // GetValue in parts: the answer's text is the whole text, not the rest
  Overtaken = 4,    // GetValue in parts: the next request arrived before the text was written
};

constexpr uint32_t kAsJson = 1;
constexpr uint32_t kInParts = 2;

struct Header {
  Kind kind;
  uint32_t flags;  // GetValue: kAsJson, kInParts; Answer: its Status
  uint64_t size;   // bytes of payload that follow
};

struct ParseRequest {
  uint64_t heapCapBytes;  // the engine's own heap cap for this document
  uint32_t timeLimitMs;   // the time limit of every request on this document
  uint32_t nameBytes;     // the variable name follows the request, then the text
};

// The bytes of a header, to be followed by `size` bytes of payload.
std::string HeaderBytes(Kind kind, uint32_t flags, uint64_t size);

// Each end trusts the other no more than the bytes it reads: a header read from the channel is
// checked before its payload is read, and a message that cannot be one ends the exchange.
// From the worker, once it is ready: an Answer with a known Status, or a Part (flags 0), with at
// most `maxPayload` bytes.
bool IsWorkerMessage(const Header& header, uint64_t maxPayload);
// From the program: Release without payload, Parse, or GetValue with no flags beyond kAsJson and
// kInParts.
bool IsProgramRequest(const Header& header);

// A Parse request's payload taken apart (views into it); nothing when it is shorter than its
// request and name say.
struct ParseMessage {
  ParseRequest request;
  std::string_view name;
  std::string_view text;
};
std::optional<ParseMessage> ReadParseMessage(std::string_view payload);

}  // namespace qoxa::script::protocol
