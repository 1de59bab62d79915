#include "base/url_decode.h"

#include <cstring>

#include "base/codepage.h"

namespace tolvani {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

Text url_decode(std::string_view text, bool from_utf8) {
    text = text.substr(0, std::min(text.size(), text.find('\0')));
    Text out;
    out.reserve(text.size());
    // The bytes between escapes are copied a run at a time: pages are long, escapes few.
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t percent = text.find('%', i);
        if (percent == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, percent - i));
        i = percent;
        if (i + 2 >= text.size()) break;  // a "%" without two more bytes ends the text
        const int high = hex_value(text[i + 1]);
        const int low = hex_value(text[i + 2]);
        if (high < 0 || low < 0) {
            out.push_back('%');
            ++i;
            continue;
        }
        out.push_back(static_cast<char>(high * 16 + low));
        i += 3;
    }
    // The result is a text: a decoded zero byte ends it.
    out.resize(std::min(out.size(), out.find('\0')));
    return from_utf8 ? utf8_to_gbk(out) : out;
}

}  // namespace tolvani
