#pragma once
// The message node selection writes into the result box when the Mode's engine cannot read
// the source text (GB18030).
#include <string>

#include "app/text/Mode.h"

namespace qoxa::app {

std::string UnreadableSourceMessage(Mode mode);

}  // namespace qoxa::app
