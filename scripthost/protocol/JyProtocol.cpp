#include "scripthost/protocol/JyProtocol.h"

namespace qoxa::script::protocol {

std::string HeaderBytes(Kind kind, uint32_t flags, uint64_t size) {
  const Header header{kind, flags, size};
  return std::string(reinterpret_cast<const char*>(&header), sizeof header);
}

}  // namespace qoxa::script::protocol
