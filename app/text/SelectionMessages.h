#pragma once
// The messages node selection writes into the result box when the Mode's engine cannot read
// the source text, or when the jy engine was stopped (GB18030).
#include <string>

#include "app/text/Mode.h"

namespace qoxa::script {
enum class JyStatus;
}

namespace qoxa::app {

std::string UnreadableSourceMessage(Mode mode);

// The result-box text of a jy request that gave no value: the message of the limit that stopped
// it, or the jy message for a source it cannot read (also when its worker was lost otherwise).
std::string JyFailureMessage(script::JyStatus status);

}  // namespace qoxa::app
