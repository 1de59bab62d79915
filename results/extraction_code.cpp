#include "results/extraction_code.h"

#include <vector>

#include "regex/byte_pattern.h"

namespace tolvani {

namespace {

// The code must stand alone: no letter or digit right before a Latin keyword or after the
// four characters, so a five-letter word or "barcode1234" is no code. The patterns run over
// bytes; their Chinese keywords are UTF-8 literals.
constexpr std::string_view kTitleCode =
    R"re((?:提取密码|提取码|访问码|验证码|密码|(?<![a-z0-9])(?:code|pwd))[ \t]*(?:[:=][ \t]*)?([a-z0-9]{4})(?![a-z0-9]))re";
constexpr std::string_view kLinkCode = R"re([?&#]pwd=([a-z0-9]{4})(?![a-z0-9]))re";

// Compiled once for the process and never destroyed: any thread may still use them as it ends.
const BytePattern& title_code_pattern() {
    static const auto* pattern = new BytePattern(kTitleCode, Case::Insensitive);
    return *pattern;
}

const BytePattern& link_code_pattern() {
    static const auto* pattern = new BytePattern(kLinkCode, Case::Insensitive);
    return *pattern;
}

std::string first_group(const BytePattern& pattern, std::string_view text) {
    std::vector<std::size_t> spans;
    if (!pattern.find_all(text, spans) || spans.size() < 4 || spans[2] == std::string_view::npos) return {};
    return std::string(text.substr(spans[2], spans[3] - spans[2]));
}

}  // namespace

std::string fold_full_width(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t k = 0; k < text.size(); ++k) {
        const auto b0 = static_cast<unsigned char>(text[k]);
        if (b0 == 0xEF && k + 2 < text.size()) {
            const auto b1 = static_cast<unsigned char>(text[k + 1]);
            const auto b2 = static_cast<unsigned char>(text[k + 2]);
            // U+FF01..U+FF3F is EF BC 81..BF, U+FF40..U+FF5E is EF BD 80..9E.
            if (b1 == 0xBC && b2 >= 0x81 && b2 <= 0xBF) {
                out += static_cast<char>(b2 - 0x81 + 0x21);
                k += 2;
                continue;
            }
            if (b1 == 0xBD && b2 >= 0x80 && b2 <= 0x9E) {
                out += static_cast<char>(b2 - 0x80 + 0x60);
                k += 2;
                continue;
            }
        }
        if (b0 == 0xE3 && k + 2 < text.size() && text[k + 1] == '\x80' && text[k + 2] == '\x80') {
            out += ' ';  // U+3000
            k += 2;
            continue;
        }
        out += static_cast<char>(b0);
    }
    return out;
}

std::string find_extraction_code(std::string_view utf8_title, std::string_view link) {
    if (link.find("pwd=") != std::string_view::npos || link.find("PWD=") != std::string_view::npos ||
        link.find("Pwd=") != std::string_view::npos) {
        std::string code = first_group(link_code_pattern(), link);
        if (!code.empty()) return code;
    }
    return first_group(title_code_pattern(), fold_full_width(utf8_title));
}

}  // namespace tolvani
