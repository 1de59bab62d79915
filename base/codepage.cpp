// The code-page conversions: to and from UTF-16, and between GBK and UTF-8.
#include "base/codepage.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/codepage_internal.h"

namespace tolvani {

using codepage_internal::GbkTables;
using codepage_internal::icu_decode;
using codepage_internal::thread_converter;

namespace {

// Whether every byte is below 0x80: such a text is the same in UTF-8 and GBK. Looked at in
// blocks the compiler vectorises, so that a long text that is not ASCII (a whole page) is
// given up on at its first such block.
bool is_ascii(std::string_view text) {
    constexpr std::size_t kBlock = 64;
    std::size_t at = 0;
    for (; at + kBlock <= text.size(); at += kBlock) {
        unsigned char any = 0;
        for (std::size_t i = 0; i < kBlock; ++i) any |= static_cast<unsigned char>(text[at + i]);
        if (any >= 0x80) return false;
    }
    unsigned char any = 0;
    for (; at < text.size(); ++at) any |= static_cast<unsigned char>(text[at]);
    return any < 0x80;
}

// UTF-8 of a text without surrogates, as ICU's converter writes it; nullopt when there is
// a surrogate (the GBK decoder never gives one).
std::optional<std::string> bmp_to_utf8(std::u16string_view input) {
    std::string out(input.size() * 3, '\0');
    auto* target = reinterpret_cast<unsigned char*>(out.data());
    auto* const target_start = target;
    for (const char16_t unit : input) {
        if (unit < 0x80) {
            *target++ = static_cast<unsigned char>(unit);
        } else if (unit < 0x800) {
            *target++ = static_cast<unsigned char>(0xC0 | unit >> 6);
            *target++ = static_cast<unsigned char>(0x80 | (unit & 0x3F));
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            return std::nullopt;
        } else {
            *target++ = static_cast<unsigned char>(0xE0 | unit >> 12);
            *target++ = static_cast<unsigned char>(0x80 | (unit >> 6 & 0x3F));
            *target++ = static_cast<unsigned char>(0x80 | (unit & 0x3F));
        }
    }
    out.resize(static_cast<std::size_t>(target - target_start));
    return out;
}

std::u16string decode(std::string_view input, CodePage page, std::vector<std::int32_t>* offsets) {
    if (page == CodePage::Gbk) {
        if (const GbkTables* tables = GbkTables::instance()) {
            std::u16string out;
            tables->decode(input, out, offsets);
            return out;
        }
    } else if (page == CodePage::Utf8 && !offsets && !input.empty() &&
               input.size() < static_cast<std::size_t>(INT32_MAX / 2)) {
        // ICU's string conversion replaces ill-formed sequences the same way as the converter.
        std::u16string out(input.size() + 1, u'\0');  // room for the callers' terminator
        int32_t length = 0;
        UErrorCode status = U_ZERO_ERROR;
        u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(input.size()),
                             &length, input.data(), static_cast<int32_t>(input.size()), 0xFFFD, nullptr,
                             &status);
        if (U_SUCCESS(status) || status == U_STRING_NOT_TERMINATED_WARNING) {
            out.resize(static_cast<std::size_t>(length));
            return out;
        }
    }
    return icu_decode(input, page, offsets);
}

}  // namespace

std::u16string multibyte_to_wide(std::string_view input, CodePage page) {
    return decode(input, page, nullptr);
}

std::u16string multibyte_to_wide(std::string_view input, CodePage page, std::vector<std::int32_t>& offsets) {
    return decode(input, page, &offsets);
}

std::string wide_to_multibyte(std::u16string_view input, CodePage page,
                              std::optional<std::string_view> default_char) {
    if (input.empty()) return {};
    const std::string_view substitute = default_char ? *default_char : std::string_view("?");
    const bool zero_default = default_char && default_char->empty();
    const std::string_view put = zero_default ? std::string_view("\0", 1) : substitute;
    if (page == CodePage::Gbk) {
        if (const GbkTables* tables = GbkTables::instance()) {
            std::string out;
            out.reserve(input.size() * 2);
            for (std::size_t k = 0; (k = tables->encode(input, k, out)) < input.size();) {
                // A surrogate pair is one character; GBK holds none beyond the BMP.
                out.append(put);
                const bool pair = k + 1 < input.size() && input[k] >= 0xD800 && input[k] <= 0xDBFF &&
                                  input[k + 1] >= 0xDC00 && input[k + 1] <= 0xDFFF;
                k += pair ? 2 : 1;
            }
            return out;
        }
    }
    UConverter* conv = thread_converter(page);
    if (!conv) return {};

    std::string out;
    out.resize(input.size() * 2 + 16);  // at most two bytes per unit in GBK and Big5
    std::size_t written = 0;
    const UChar* source = reinterpret_cast<const UChar*>(input.data());
    const UChar* const source_end = source + input.size();
    for (;;) {
        char* const begin = out.data() + written;
        char* target = begin;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_fromUnicode(conv, &target, out.data() + out.size(), &source, source_end, nullptr, true, &status);
        written += static_cast<std::size_t>(target - begin);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(out.size() * 2);
            continue;
        }
        if (status == U_INVALID_CHAR_FOUND || status == U_ILLEGAL_CHAR_FOUND ||
            status == U_TRUNCATED_CHAR_FOUND) {
            // The source has moved past the offending character (an unmappable one or a
            // lone surrogate); put the default in its place and go on.
            if (out.size() - written < put.size() + 16) out.resize(out.size() * 2 + put.size());
            out.replace(written, put.size(), put);
            written += put.size();
            ucnv_resetFromUnicode(conv);
            if (source < source_end) continue;
        }
        break;
    }
    out.resize(written);
    return out;
}

std::string utf8_to_gbk(std::string_view utf8_text) {
    // ASCII is the same in GBK, and needs no tables: a keyword or a site name converted
    // while the tables are still being built does not wait for them.
    if (is_ascii(utf8_text)) return std::string(utf8_text);
    if (const GbkTables* tables = GbkTables::instance()) {
        std::string out;
        if (tables->encode_utf8(utf8_text, out)) return out;
    }
    return wide_to_multibyte(multibyte_to_wide(utf8_text, CodePage::Utf8), CodePage::Gbk);
}

void prepare_code_page_tables() { GbkTables::instance(); }

bool gbk_keeps_ascii_structure(std::string_view utf8_text) {
    const GbkTables* tables = GbkTables::instance();
    return tables && tables->keeps_ascii_structure(utf8_text);
}

std::string gbk_to_utf8(std::string_view gbk_text) {
    std::string out;
    append_gbk_as_utf8(out, gbk_text);
    return out;
}

void append_gbk_as_utf8(std::string& out, std::string_view gbk_text) {
    if (is_ascii(gbk_text)) {  // the same in both, and needs no tables
        out += gbk_text;
        return;
    }
    const std::size_t start = out.size();
    if (const GbkTables* tables = GbkTables::instance()) {
        if (tables->decode_to_utf8(gbk_text, out)) return;
        out.resize(start);
    }
    const std::u16string wide = multibyte_to_wide(gbk_text, CodePage::Gbk);
    if (std::optional<std::string> direct = bmp_to_utf8(wide))
        out += *direct;
    else
        out += wide_to_multibyte(wide, CodePage::Utf8);
}

}  // namespace tolvani
