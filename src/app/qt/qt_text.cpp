// Conversions over the text helpers' UTF-8 bridge.
#include "app/qt/qt_text.h"

#include "text/utf8.h"

namespace velthorn {
QString QStringFromText(const Text& text) { return QString::fromStdString(TextToUtf8(text)); }
Text TextFromQString(const QString& string) { return TextFromUtf8(string.toStdString()); }
}  // namespace velthorn
