/*
 * Turns UTF-8 text into a QString for display, replacing each C0 control character, DEL and each
 * C1 control character with U+FFFD.
 */
#include "window/qt/display_text.h"

namespace tolvani {

QString display_text(std::string_view utf8_text) {
    QString text = QString::fromUtf8(utf8_text.data(), static_cast<qsizetype>(utf8_text.size()));
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F)) c = QChar::ReplacementCharacter;
    }
    return text;
}

}  // namespace tolvani
