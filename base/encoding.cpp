/*
 * Converts text between code pages by way of UTF-16, with every text cut at its first zero byte or
 * unit. page_of turns the numeric code page into a CodePage, and an unknown number yields empty
 * output instead of a failure. multibyte_to_utf16 always appends a zero unit, which
 * utf16_to_multibyte drops again through up_to_zero, so the two chain directly.
 */
#include "base/encoding.h"

#include <algorithm>
#include <optional>

#include "base/codepage.h"

namespace tolvani {

namespace {

// Only these three numbers are known; any other gives nullopt.
std::optional<CodePage> page_of(int code_page) {
    switch (code_page) {
        case 936:
            return CodePage::Gbk;
        case 950:
            return CodePage::Big5;
        case 65001:
            return CodePage::Utf8;
        default:
            return std::nullopt;
    }
}

// With no zero byte, find gives npos and substr keeps the whole text.
std::string_view up_to_zero(std::string_view text) { return text.substr(0, text.find('\0')); }

std::u16string_view up_to_zero(std::u16string_view buffer) { return buffer.substr(0, buffer.find(u'\0')); }

}  // namespace

std::u16string multibyte_to_utf16(std::string_view text, int code_page) {
    const std::optional<CodePage> page = page_of(code_page);
    // An unknown code page still yields the terminating zero unit, so the result is never empty.
    std::u16string buffer = page ? multibyte_to_wide(up_to_zero(text), *page) : std::u16string();
    buffer.push_back(u'\0');
    return buffer;
}

Text utf16_to_multibyte(std::u16string_view buffer, int code_page) {
    const std::optional<CodePage> page = page_of(code_page);
    if (!page) return {};
    return wide_to_multibyte(up_to_zero(buffer), *page);
}

Text gbk_to_utf8_until_zero(std::string_view text) {
    return utf16_to_multibyte(multibyte_to_utf16(text, 936), 65001);
}

Text utf8_to_gbk_until_zero(std::string_view text) {
    return utf16_to_multibyte(multibyte_to_utf16(text, 65001), 936);
}

Text big5_to_simplified_gbk(std::string_view text) {
    const std::u16string wide = multibyte_to_utf16(text, 950);
    // An empty default character: a character GBK cannot hold becomes a zero byte and
    // the GBK text ends there.
    const Text gbk_text(
        up_to_zero(wide_to_multibyte(up_to_zero(std::u16string_view(wide)), CodePage::Gbk, "")));
    // Empty when the input is empty or its first character has no GBK form.
    if (gbk_text.empty()) return {};
    // The destination starts as spaces of the same byte length; a failed mapping leaves them.
    Text destination(gbk_text.size(), ' ');
    if (const std::optional<std::string> mapped = map_gbk_to_simplified(gbk_text))
        destination.replace(0, std::min(mapped->size(), destination.size()), *mapped, 0, destination.size());
    // A zero byte in the mapped text ends the result there.
    return Text(up_to_zero(destination));
}

}  // namespace tolvani
