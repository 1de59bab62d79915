#include "base/json_text.h"

#include "base/control_characters.h"

namespace tolvani {

namespace {

void append_u_escape(std::string& out, unsigned value) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\u00";
    out += kHex[(value >> 4) & 15];
    out += kHex[value & 15];
}

}  // namespace

std::string json_string(std::string_view text) {
    std::string out = "\"";
    out.reserve(text.size() + 2);
    std::size_t at = 0;
    while (at < text.size()) {
        // Plain printable ASCII goes as it is, a run at a time, but for the two JSON escapes.
        const std::size_t stop = next_non_ascii_or_control(text, at);
        for (; at < stop; ++at) {
            if (text[at] == '"' || text[at] == '\\') out += '\\';
            out += text[at];
        }
        if (at == text.size()) break;
        const Utf8Unit unit = utf8_unit_at(text, at);
        switch (unit.kind) {
            case Utf8Unit::Kind::Text:
                out.append(text, at, unit.length);
                break;
            case Utf8Unit::Kind::Control:
                // JSON's own short forms where it has them; DEL and C1 escaped as well, so that
                // no terminal that shows the line ever sees them raw.
                if (unit.value == '\n')
                    out += "\\n";
                else if (unit.value == '\r')
                    out += "\\r";
                else if (unit.value == '\t')
                    out += "\\t";
                else
                    append_u_escape(out, unit.value);
                break;
            case Utf8Unit::Kind::NotUtf8:
                // JSON text is UTF-8: a stray byte stands as the replacement character.
                out += "\\ufffd";
                break;
        }
        at += unit.length;
    }
    return out + "\"";
}

}  // namespace tolvani
