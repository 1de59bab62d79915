// The ICU converters: one per thread and code page, and decoding through them.
#include <unicode/ucnv.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/codepage_internal.h"

namespace tolvani::codepage_internal {

// Microsoft's tables: 0x80 is the euro sign in 936, as on Windows (GB18030 differs).
// The bare names "windows-936"/"windows-950" are ambiguous aliases in ICU.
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

// Converters are not thread-safe; each thread keeps its own, opened once. Every use
// starts from a reset converter so that no state leaks from one text to the next.
UConverter* thread_converter(CodePage page) {
    thread_local ConverterPtr gbk_conv, utf8_conv, big5_conv;
    ConverterPtr& slot = page == CodePage::Gbk ? gbk_conv : page == CodePage::Big5 ? big5_conv : utf8_conv;
    if (!slot) {
        UErrorCode status = U_ZERO_ERROR;
        slot.reset(ucnv_open(converter_name(page), &status));
        if (U_FAILURE(status)) {
            slot.reset();
        } else {
            // Unmappable characters are reported to the caller, which puts its own default in.
            ucnv_setFromUCallBack(slot.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        }
    }
    if (slot) ucnv_reset(slot.get());
    return slot.get();
}

// Decodes every byte; the default callback turns invalid sequences into U+FFFD. With
// offsets, each unit gets the byte offset of the character it came from.
std::u16string icu_decode(std::string_view input, CodePage page, std::vector<std::int32_t>* offsets) {
    if (offsets) offsets->clear();
    UConverter* conv = thread_converter(page);
    if (!conv || input.empty()) return {};
    // One unit per byte is enough for these code pages; grow anyway should that ever fail.
    std::u16string out(input.size() + 1, u'\0');
    if (offsets) offsets->resize(out.size());
    const char* source = input.data();
    const char* const source_end = source + input.size();
    std::size_t written = 0;
    for (;;) {
        UChar* const begin = reinterpret_cast<UChar*>(out.data()) + written;
        UChar* target = begin;
        const char* const chunk_start = source;
        std::int32_t* chunk_offsets = offsets ? offsets->data() + written : nullptr;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_toUnicode(conv, &target, reinterpret_cast<UChar*>(out.data()) + out.size(), &source, source_end,
                       chunk_offsets, true, &status);
        const std::size_t produced = static_cast<std::size_t>(target - begin);
        if (chunk_offsets) {
            // ICU counts offsets from the start of this call's source.
            const auto base = static_cast<std::int32_t>(chunk_start - input.data());
            for (std::size_t k = 0; k < produced; ++k) chunk_offsets[k] += base;
        }
        written += produced;
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(out.size() * 2);
            if (offsets) offsets->resize(out.size());
            continue;
        }
        break;
    }
    out.resize(written);
    if (offsets) offsets->resize(written);
    return out;
}

}  // namespace tolvani::codepage_internal
