#pragma once
// The text a view shows, converted at the widget's edge: GB18030 bytes to the UTF-16 Qt draws and
// back, with control characters shown as their pictures.
#include <QString>
#include <string>
#include <string_view>

namespace qoxa::textview {

QString ToQString(std::string_view gb);
std::string ToGb(const QString& text);
// The character drawn for `c`: control characters (but the tab) as their pictures, U+2400 on;
// U+2028 as U+2424, so that no character ends a row's layout early.
char32_t Shown(char32_t c);
void AppendUnits(QString& text, char32_t c);

}  // namespace qoxa::textview
