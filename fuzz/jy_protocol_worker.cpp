// The worker's side of the jy channel reading any bytes as the program's requests: only the three
// requests pass, a Parse request is taken apart within its payload whatever its request and name
// lengths say, and the views it gives lie inside the payload.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "scripthost/protocol/JyProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qoxa::script::protocol;
  std::string_view stream(reinterpret_cast<const char*>(data), size);
  // A Parse payload on its own, as the bytes give it.
  if (const auto message = ReadParseMessage(stream)) {
    QOXA_FUZZ_CHECK(message->name.size() == message->request.nameBytes);
    QOXA_FUZZ_CHECK(sizeof(ParseRequest) + message->name.size() + message->text.size() == stream.size());
    QOXA_FUZZ_CHECK(message->name.data() >= stream.data() &&
                    message->text.data() + message->text.size() == stream.data() + stream.size());
  }
  while (stream.size() >= sizeof(Header)) {
    Header header{};
    std::memcpy(&header, stream.data(), sizeof header);
    stream.remove_prefix(sizeof header);
    if (!IsProgramRequest(header)) break;
    QOXA_FUZZ_CHECK(header.kind == Kind::Release || header.kind == Kind::Parse || header.kind == Kind::GetValue);
    if (header.size > stream.size()) break;
    const std::string_view payload = stream.substr(0, static_cast<size_t>(header.size));
    stream.remove_prefix(payload.size());
    if (header.kind == Kind::Parse) {
      if (const auto message = ReadParseMessage(payload)) {
        QOXA_FUZZ_CHECK(message->name.size() + message->text.size() + sizeof(ParseRequest) == payload.size());
      }
    }
  }
  return 0;
}
