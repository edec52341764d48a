// Texts cross between the system's code page 936 and Qt's strings here, through UTF-8.
#pragma once

#include <QString>

#include "seams/text_types.h"

namespace velthorn {
QString QStringFromText(const Text& text);
Text TextFromQString(const QString& string);
// A literal of our UTF-8 sources as a Qt string.
inline QString QStringFromUtf8(const char* utf8) { return QString::fromUtf8(utf8); }
}  // namespace velthorn
