#pragma once
// The messages node selection writes into the result box when the Mode's engine cannot read
// the source text, or when the jy engine was stopped, and the limit of a result text with the
// line that ends a cut one (GB18030).
#include <cstddef>
#include <string>

#include "app/text/Mode.h"

namespace qoxa::script {
enum class JyStatus;
}

namespace qoxa::app {

std::string UnreadableSourceMessage(Mode mode);

// The result-box text of a jy request that gave no value: the message of the limit that stopped
// it, or the jy message for a source it cannot read (also when its worker was lost otherwise), or
// that this build has no jy engine.
std::string JyFailureMessage(script::JyStatus status);

// The most text the zy engine writes for the result box and the CLI's get: 256 MB. A deeply
// nested document's pretty text grows with the square of its depth, far past any memory.
inline constexpr size_t kResultTextLimit = size_t{256} << 20;
// "……（结果超过256MB，已截断）": the line that ends a result text cut at kResultTextLimit.
std::string TruncatedResultLine();

}  // namespace qoxa::app
