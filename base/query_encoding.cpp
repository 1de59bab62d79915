#include "base/query_encoding.h"

#include "base/codepage.h"

namespace tolvani {

namespace {

bool passes_unchanged(unsigned char c) {
    return (c >= 0x2C && c <= 0x39) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

Text encode_query_keyword(std::string_view keyword, bool keep_safe) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Converted straight from GBK to UTF-8: built for every page a search asks for.
    const Text utf8_bytes = gbk_to_utf8(keyword.substr(0, keyword.find('\0')));
    Text out;
    out.reserve(utf8_bytes.size() * 3);
    for (const char byte : utf8_bytes) {
        const auto c = static_cast<unsigned char>(byte);
        if (keep_safe && passes_unchanged(c)) {
            out.push_back(byte);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return out;
}

}  // namespace tolvani
