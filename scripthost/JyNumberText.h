#pragma once
// Numbers as the jy engine's script writes them in JSON text: a JSON number token read into a
// double as the script's JSON reader reads it, and written back as the script's number-to-text
// rules write it (the shortest digits that read back to the same double, in plain form from 1e-7
// up to below 1e21 and in exponent form beyond; -0 as 0; infinities, from tokens too big for a
// double, as null).
#include <string>
#include <string_view>

namespace qoxa::script {

void AppendScriptNumber(double value, std::string& out);
// `token` is a JSON number token (RFC 8259).
void AppendScriptNumberToken(std::string_view token, std::string& out);

}  // namespace qoxa::script
