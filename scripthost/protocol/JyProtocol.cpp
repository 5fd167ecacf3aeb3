/*
 * Builds headers from the raw bytes of the Header struct, checks a received header by its kind,
 * flags and size alone, and splits a Parse payload into its request, name and text.
 */
#include "scripthost/protocol/JyProtocol.h"

#include <cstring>

namespace qoxa::script::protocol {

std::string HeaderBytes(Kind kind, uint32_t flags, uint64_t size) {
  const Header header{kind, flags, size};
  return std::string(reinterpret_cast<const char*>(&header), sizeof header);
}

bool IsWorkerMessage(const Header& header, uint64_t maxPayload) {
  if (header.size > maxPayload) return false;
  // A Part carries no status of its own, so its flags must be Done, which is 0.
  if (header.kind == Kind::Part) return header.flags == static_cast<uint32_t>(Status::Done);
  // Any Status from Done (0) through Overtaken (4) passes.
  return header.kind == Kind::Answer && header.flags <= static_cast<uint32_t>(Status::Overtaken);
}

bool IsProgramRequest(const Header& header) {
  switch (header.kind) {
    case Kind::Release: return header.size == 0 && header.flags == 0;
    case Kind::Parse: return header.flags == 0;
    // Flags 0 to 3 pass; any other bit rejects the request.
    case Kind::GetValue: return (header.flags & ~(kAsJson | kInParts)) == 0;
    default: return false;
  }
}

std::optional<ParseMessage> ReadParseMessage(std::string_view payload) {
  ParseMessage message{};
  if (payload.size() < sizeof message.request) return std::nullopt;
  std::memcpy(&message.request, payload.data(), sizeof message.request);
  payload.remove_prefix(sizeof message.request);
  // The name must fit in what is left, and the text is all the rest, possibly empty: nameBytes 3
  // with 10 bytes left gives a 7-byte text.
  if (payload.size() < message.request.nameBytes) return std::nullopt;
  message.name = payload.substr(0, message.request.nameBytes);
  message.text = payload.substr(message.request.nameBytes);
  return message;
}

}  // namespace qoxa::script::protocol
