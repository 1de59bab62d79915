#include "runtime/codepage.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <array>
#include <cstdio>
#include <memory>
#include <mutex>
#include <opencc/Lexicon.hpp>
#include <opencc/MarisaDict.hpp>

namespace tolvani {

namespace {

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

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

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
std::u16string decode(std::string_view input, CodePage page, std::vector<std::int32_t>* offsets) {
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

// The character-by-character traditional-to-simplified table over GBK double-byte codes,
// built once from OpenCC's TSCharacters dictionary (the phrase dictionaries would rewrite
// whole words, which the Windows mapping never does). Only pairs where both characters
// are double-byte GBK are kept, so a mapping never changes the byte length.
class SimplifiedTable final {
  public:
    static const SimplifiedTable* instance() {
        static std::once_flag once;
        static std::unique_ptr<SimplifiedTable> table;
        std::call_once(once, [] {
            auto built = std::make_unique<SimplifiedTable>();
            if (built->load("/usr/share/opencc/TSCharacters.ocd2")) table = std::move(built);
        });
        return table.get();
    }

    std::uint16_t map(std::uint16_t code) const { return codes_[code]; }

    bool load(const char* path) {
        for (std::size_t i = 0; i < codes_.size(); ++i) codes_[i] = static_cast<std::uint16_t>(i);
        std::FILE* file = std::fopen(path, "rb");
        if (!file) return false;
        try {
            const opencc::MarisaDictPtr dict = opencc::MarisaDict::NewFromFile(file);
            std::fclose(file);
            file = nullptr;
            for (const auto& entry : *dict->GetLexicon()) {
                const std::string from = gbk(entry->Key());
                const std::string to = gbk(entry->GetDefault());
                // A character GBK cannot hold comes back as "?" and so is not two bytes long.
                if (from.size() == 2 && to.size() == 2 && utf8(from) == entry->Key() &&
                    utf8(to) == entry->GetDefault())
                    codes_[code_of(from)] = code_of(to);
            }
            return true;
        } catch (...) {
            if (file) std::fclose(file);
            return false;
        }
    }

    static std::uint16_t code_of(std::string_view two) {
        return static_cast<std::uint16_t>(static_cast<unsigned char>(two[0]) << 8 |
                                          static_cast<unsigned char>(two[1]));
    }

  private:
    std::array<std::uint16_t, 65536> codes_{};
};

}  // namespace

std::u16string multibyte_to_wide(std::string_view input, CodePage page) {
    return decode(input, page, nullptr);
}

std::u16string multibyte_to_wide(std::string_view input, CodePage page, std::vector<std::int32_t>& offsets) {
    return decode(input, page, &offsets);
}

std::string wide_to_multibyte(std::u16string_view input, CodePage page,
                              std::optional<std::string_view> default_char) {
    UConverter* conv = thread_converter(page);
    if (!conv || input.empty()) return {};
    const std::string_view substitute = default_char ? *default_char : std::string_view("?");
    const bool zero_default = default_char && default_char->empty();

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
            const std::string_view put = zero_default ? std::string_view("\0", 1) : substitute;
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

std::optional<std::string> map_gbk_to_simplified(std::string_view gbk_text) {
    const SimplifiedTable* table = SimplifiedTable::instance();
    if (!table) return std::nullopt;
    std::string out(gbk_text);
    for (std::size_t i = 0; i < out.size();) {
        const auto lead = static_cast<unsigned char>(out[i]);
        if (lead >= 0x81 && lead <= 0xFE && i + 1 < out.size()) {
            const std::uint16_t mapped =
                table->map(SimplifiedTable::code_of(std::string_view(out).substr(i, 2)));
            out[i] = static_cast<char>(mapped >> 8);
            out[i + 1] = static_cast<char>(mapped & 0xFF);
            i += 2;
        } else {
            ++i;
        }
    }
    return out;
}

std::string gbk(std::string_view utf8_text) {
    return wide_to_multibyte(multibyte_to_wide(utf8_text, CodePage::Utf8), CodePage::Gbk);
}

std::string utf8(std::string_view gbk_text) {
    return wide_to_multibyte(multibyte_to_wide(gbk_text, CodePage::Gbk), CodePage::Utf8);
}

}  // namespace tolvani
