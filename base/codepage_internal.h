#pragma once
// Inside base/ only: the ICU converters and the GBK tables the code-page conversions share.

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/codepage.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TOLVANI_AVX2_SCAN 1
#endif

namespace tolvani::codepage_internal {

// The ICU converters (codepage_icu.cpp).
const char* converter_name(CodePage page);

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// This thread's converter for page, reset; nullptr when ICU cannot open one.
UConverter* thread_converter(CodePage page);
// Decodes every byte through the converter; with offsets, each unit's byte offset.
std::u16string icu_decode(std::string_view input, CodePage page, std::vector<std::int32_t>* offsets);

// Code page 936 through tables taken once from the ICU converter: the same mapping at a
// fraction of the cost, for whole result pages. An invalid pair gives U+FFFD for its lead
// byte and the next byte is read afresh, as the converter does.
// Built and looked up in codepage_gbk_tables.cpp; the ASCII structure check is in
// codepage_ascii_structure.cpp.
class GbkTables final {
  public:
    static const GbkTables* instance();

    void decode(std::string_view input, std::u16string& out, std::vector<std::int32_t>* offsets) const;
    std::size_t encode(std::u16string_view input, std::size_t from, std::string& out) const;
    bool decode_to_utf8(std::string_view input, std::string& out) const;
    bool encode_utf8(std::string_view input, std::string& out) const;
    bool keeps_ascii_structure(std::string_view input) const;

  private:
    // Never GBK codes: 0xFF is neither a lead nor a trail byte.
    static constexpr std::uint16_t kNone = 0xFFFF;     // not held: the default character
    static constexpr std::uint16_t kNothing = 0xFFFE;  // mapped to no bytes at all (U+00AD)
    // More lead bytes than this and the structure check answers false for every text.
    static constexpr std::size_t kMaxDroppedLeads = 8;
    // The block scan's groups of dropped characters: one bit of a byte each.
    static constexpr std::size_t kBlockScanBits = 8;
    static_assert(kMaxDroppedLeads <= kBlockScanBits, "each dropped lead needs a bit of its own at least");

    // The length of the well-formed UTF-8 sequence at bytes (Unicode's table of
    // well-formed byte sequences) and its code point; 0 when it is ill-formed.
    static std::size_t well_formed_length(const unsigned char* bytes, std::size_t available,
                                          std::uint32_t& cp) {
        const unsigned char b = bytes[0];
        const auto continuation = [&](std::size_t k, unsigned char low, unsigned char high) {
            return k < available && bytes[k] >= low && bytes[k] <= high;
        };
        if (b >= 0xC2 && b <= 0xDF) {
            if (!continuation(1, 0x80, 0xBF)) return 0;
            cp = (b & 0x1Fu) << 6 | (bytes[1] & 0x3Fu);
            return 2;
        }
        if (b >= 0xE0 && b <= 0xEF) {
            const unsigned char low = b == 0xE0 ? 0xA0 : 0x80;
            const unsigned char high = b == 0xED ? 0x9F : 0xBF;
            if (!continuation(1, low, high) || !continuation(2, 0x80, 0xBF)) return 0;
            cp = (b & 0x0Fu) << 12 | (bytes[1] & 0x3Fu) << 6 | (bytes[2] & 0x3Fu);
            return 3;
        }
        if (b >= 0xF0 && b <= 0xF4) {
            const unsigned char low = b == 0xF0 ? 0x90 : 0x80;
            const unsigned char high = b == 0xF4 ? 0x8F : 0xBF;
            if (!continuation(1, low, high) || !continuation(2, 0x80, 0xBF) || !continuation(3, 0x80, 0xBF))
                return 0;
            cp = (b & 0x07u) << 18 | (bytes[1] & 0x3Fu) << 12 | (bytes[2] & 0x3Fu) << 6 | (bytes[3] & 0x3Fu);
            return 4;
        }
        return 0;
    }

    bool dropped_at(const unsigned char* bytes, std::size_t n, std::size_t i) const;
    bool round_trip_is_opaque(std::uint32_t u) const;
#if defined(TOLVANI_AVX2_SCAN)
    __attribute__((target("avx2"))) bool scan_avx2(const unsigned char* bytes, std::size_t n,
                                                   std::size_t& i) const;
#endif
    static unsigned first_two_bytes(std::uint32_t u);
    void build_structure_check();
    void build_block_scan_sets();

    template <typename Offset>
    std::size_t decode_into(std::string_view input, char16_t* out, Offset* offsets) const;
    static void note_unmappable(const void* context, UConverterFromUnicodeArgs* args, const UChar* units,
                                int32_t length, UChar32 code_point, UConverterCallbackReason reason,
                                UErrorCode* status);
    static std::vector<UChar> from_unicode_candidates(UConverter* conv);
    bool build_from_bmp(UConverter* conv);
    bool build_pairs(UConverter* conv);
    static std::unique_ptr<GbkTables> build();

    std::array<char16_t, 256> singles_{};
    std::array<char16_t, 126 * 256> pairs_{};  // 0: no character
    std::array<std::uint16_t, 65536> from_bmp_{};
    // The BMP characters whose round trip is not opaque (see round_trip_is_opaque), one bit
    // each, and the UTF-8 lead bytes that start them.
    std::array<std::uint64_t, 1024> unsafe_{};
    // Bit b0 * 256 + b1: a dropped character can start with the bytes b0 b1. Most hits on a
    // lead byte (the punctuation of a Chinese page) end here, without decoding the character.
    std::array<std::uint64_t, 1024> unsafe_pairs_{};
    std::array<bool, 256> is_dropped_lead_{};
    std::array<unsigned char, kMaxDroppedLeads> dropped_leads_{};
    std::size_t dropped_lead_count_ = 0;
    // The block scan's sets: [0] by a byte's low nibble, [1] by its high nibble; a bit stands
    // for a group of pairs of first bytes (see build_block_scan_sets).
    std::array<std::array<unsigned char, 16>, 2> lead_bits_{};
    std::array<std::array<unsigned char, 16>, 2> second_bits_{};
    std::array<std::array<unsigned char, 16>, 2> third_bits_{};
    bool avx2_ = false;
    bool structure_check_usable_ = false;
};

}  // namespace tolvani::codepage_internal
