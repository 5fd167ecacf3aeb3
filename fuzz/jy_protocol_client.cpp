// The program's side of the jy channel reading any bytes as the worker's messages: headers are
// checked before their payload is taken, no payload is taken beyond the bytes there are or the
// bound given, and what is taken forms messages the client can act on.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "scripthost/protocol/JyProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qoxa::script::protocol;
  if (size < 2) return 0;
  // The bound on a payload: what the client's memory room allows, small or large.
  const uint64_t maxPayload = data[0] < 128 ? data[0] : (uint64_t{data[0]} << 24);
  std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);
  while (stream.size() >= sizeof(Header)) {
    Header header{};
    std::memcpy(&header, stream.data(), sizeof header);
    stream.remove_prefix(sizeof header);
    if (!IsWorkerMessage(header, maxPayload)) break;
    QOXA_FUZZ_CHECK(header.size <= maxPayload);
    QOXA_FUZZ_CHECK(header.kind == Kind::Answer || header.kind == Kind::Part);
    if (header.kind == Kind::Answer) {
      switch (static_cast<Status>(header.flags)) {
        case Status::Done:
        case Status::Failed:
        case Status::OutOfMemory:
        case Status::DoneAfresh:
        case Status::Overtaken: break;
        default: QOXA_FUZZ_CHECK(!"an answer's status is known");
      }
    }
    if (header.size > stream.size()) break;  // the channel ends before the payload does
    stream.remove_prefix(static_cast<size_t>(header.size));
  }
  return 0;
}
