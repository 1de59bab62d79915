#include "runtime/codepage.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <opencc/Config.hpp>
#include <opencc/Converter.hpp>

namespace tolvani {

namespace {

// Microsoft's tables: 0x80 is the euro sign in 936, as on Windows (GB18030 differs).
const char* converter_name(CodePage page) {
    switch (page) {
        case CodePage::Gbk:
            return "windows-936-2000";
        case CodePage::Big5:
            return "windows-950-2000";
        case CodePage::Utf8:
            break;
    }
    return "UTF-8";
}

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// Converters are not thread-safe; each thread keeps its own, opened once.
UConverter* thread_converter(CodePage page) {
    thread_local ConverterPtr gbk, utf8, big5;
    ConverterPtr& slot = page == CodePage::Gbk ? gbk : page == CodePage::Big5 ? big5 : utf8;
    if (!slot) {
        UErrorCode status = U_ZERO_ERROR;
        slot.reset(ucnv_open(converter_name(page), &status));
        if (U_FAILURE(status)) slot.reset();
    }
    if (slot) ucnv_reset(slot.get());
    return slot.get();
}

}  // namespace

std::u16string multibyte_to_wide(std::string_view input, CodePage page) {
    UConverter* conv = thread_converter(page);
    if (!conv || input.empty()) return {};
    std::u16string out(input.size() + 1, u'\0');  // never more units than bytes
    UErrorCode status = U_ZERO_ERROR;
    // The default callback substitutes U+FFFD (U+001A for some unassigned bytes).
    const int32_t n = ucnv_toUChars(conv, reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                                    input.data(), static_cast<int32_t>(input.size()), &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) return {};
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::string wide_to_multibyte(std::u16string_view input, CodePage page, std::optional<std::string_view> default_char) {
    UConverter* conv = thread_converter(page);
    if (!conv || input.empty()) return {};
    const std::string_view substitute = default_char ? *default_char : std::string_view("?");
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setFromUCallBack(conv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);

    std::string out;
    out.reserve(input.size() * 2);
    char buffer[4096];
    const UChar* source = reinterpret_cast<const UChar*>(input.data());
    const UChar* const source_end = source + input.size();
    for (;;) {
        char* target = buffer;
        status = U_ZERO_ERROR;
        ucnv_fromUnicode(conv, &target, buffer + sizeof buffer, &source, source_end, nullptr, true, &status);
        out.append(buffer, static_cast<std::size_t>(target - buffer));
        if (status == U_BUFFER_OVERFLOW_ERROR) continue;
        if (status == U_INVALID_CHAR_FOUND || status == U_ILLEGAL_CHAR_FOUND) {
            // The source has moved past the offending character; put the default in.
            if (default_char && default_char->empty())
                out.push_back('\0');
            else
                out.append(substitute);
            ucnv_resetFromUnicode(conv);
            continue;
        }
        break;
    }
    return out;
}

std::optional<std::string> map_gbk_to_simplified(std::string_view gbk_text) {
    static std::once_flag once;
    static opencc::ConverterPtr converter;
    std::call_once(once, [] {
        // Only the character dictionary, so the mapping goes character by character, as
        // the Windows mapping does (the phrase dictionaries would rewrite whole words).
        const std::filesystem::path dict = "/usr/share/opencc/TSCharacters.ocd2";
        const std::string json =
            R"({"name":"TSCharacters","segmentation":{"type":"mmseg","dict":{"type":"ocd2","file":")" +
            dict.string() + R"("}},"conversion_chain":[{"dict":{"type":"ocd2","file":")" + dict.string() +
            R"("}}]})";
        try {
            opencc::Config config;
            converter = config.NewFromString(json, dict.parent_path().string());
        } catch (...) {
            converter.reset();
        }
    });
    if (!converter) return std::nullopt;
    try {
        const std::string mapped = gbk(converter->Convert(utf8(gbk_text)));
        // Same byte length as the source: the destination starts as spaces.
        std::string out(gbk_text.size(), ' ');
        out.replace(0, std::min(mapped.size(), out.size()), mapped.substr(0, std::min(mapped.size(), out.size())));
        return out;
    } catch (...) {
        return std::nullopt;
    }
}

std::string gbk(std::string_view utf8_text) {
    return wide_to_multibyte(multibyte_to_wide(utf8_text, CodePage::Utf8), CodePage::Gbk);
}

std::string utf8(std::string_view gbk_text) {
    return wide_to_multibyte(multibyte_to_wide(gbk_text, CodePage::Gbk), CodePage::Utf8);
}

}  // namespace tolvani
