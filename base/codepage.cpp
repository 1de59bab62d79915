#include "base/codepage.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <opencc/Lexicon.hpp>
#include <opencc/MarisaDict.hpp>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define TOLVANI_AVX2_SCAN 1
#endif

#include "base/log.h"

namespace tolvani {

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
                const std::string from = utf8_to_gbk(entry->Key());
                const std::string to = utf8_to_gbk(entry->GetDefault());
                // A character GBK cannot hold comes back as "?" and so is not two bytes long.
                if (from.size() == 2 && to.size() == 2 && gbk_to_utf8(from) == entry->Key() &&
                    gbk_to_utf8(to) == entry->GetDefault())
                    codes_[code_of(from)] = code_of(to);
            }
            return true;
        } catch (...) {
            log_caught_exception("reading the traditional-to-simplified dictionary");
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

// Code page 936 through tables taken once from the ICU converter: the same mapping at a
// fraction of the cost, for whole result pages. An invalid pair gives U+FFFD for its lead
// byte and the next byte is read afresh, as the converter does.
class GbkTables final {
  public:
    static const GbkTables* instance() {
        static const std::unique_ptr<GbkTables> tables = build();
        return tables.get();
    }

    void decode(std::string_view input, std::u16string& out, std::vector<std::int32_t>* offsets) const {
        // One unit per byte at most; the terminator of the callers fits without a copy.
        out.resize(input.size() + 1);
        std::size_t written = 0;
        if (offsets) {
            offsets->resize(input.size());
            written = decode_into(input, out.data(), offsets->data());
            offsets->resize(written);
        } else {
            written = decode_into(input, out.data(), static_cast<std::int32_t*>(nullptr));
        }
        out.resize(written);
    }

    // Appends the bytes of input from index from on and returns the index of the first
    // unit it cannot hold (input.size() when there is none).
    std::size_t encode(std::u16string_view input, std::size_t from, std::string& out) const {
        std::size_t written = out.size();
        out.resize(written + (input.size() - from) * 2);
        auto* target = reinterpret_cast<unsigned char*>(out.data()) + written;
        auto* const target_start = target;
        std::size_t k = from;
        for (; k < input.size(); ++k) {
            const char16_t unit = input[k];
            if (unit < 0x80) {
                *target++ = static_cast<unsigned char>(unit);
                continue;
            }
            const std::uint16_t code = from_bmp_[unit];
            if (code == kNone) break;
            if (code == kNothing) continue;
            if (code < 0x100) {
                *target++ = static_cast<unsigned char>(code);
            } else {
                *target++ = static_cast<unsigned char>(code >> 8);
                *target++ = static_cast<unsigned char>(code & 0xFF);
            }
        }
        out.resize(written + static_cast<std::size_t>(target - target_start));
        return k;
    }

    // utf8_to_gbk() of a well-formed UTF-8 text without the UTF-16 step; false (out then
    // unspecified) at the first ill-formed sequence, whose U+FFFD count only ICU decides.
    // gbk_to_utf8() of input appended to out, decoding as decode() does and writing UTF-8
    // as ICU's converter does, without the UTF-16 step; false (out then unspecified) should
    // a table give a surrogate, which it never does.
    bool decode_to_utf8(std::string_view input, std::string& out) const {
        const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
        const std::size_t n = input.size();
        const std::size_t start = out.size();
        out.resize(start + n * 3);  // three UTF-8 bytes a GBK byte at most (U+FFFD for one)
        auto* target = reinterpret_cast<unsigned char*>(out.data()) + start;
        auto* const target_start = target;
        for (std::size_t i = 0; i < n;) {
            const unsigned char b = bytes[i];
            char16_t unit = 0;
            if (b < 0x80) {
                *target++ = b;
                ++i;
                continue;
            }
            if (b >= 0x81 && b <= 0xFE) {
                const char16_t u = i + 1 < n ? pairs_[(b - 0x81) * 256 + bytes[i + 1]] : u'\0';
                unit = u ? u : u'\uFFFD';
                i += u ? 2 : 1;
            } else {
                unit = singles_[b];
                ++i;
            }
            if (unit < 0x800) {
                *target++ = static_cast<unsigned char>(0xC0 | unit >> 6);
                *target++ = static_cast<unsigned char>(0x80 | (unit & 0x3F));
            } else if (unit >= 0xD800 && unit <= 0xDFFF) {
                return false;
            } else {
                *target++ = static_cast<unsigned char>(0xE0 | unit >> 12);
                *target++ = static_cast<unsigned char>(0x80 | (unit >> 6 & 0x3F));
                *target++ = static_cast<unsigned char>(0x80 | (unit & 0x3F));
            }
        }
        out.resize(start + static_cast<std::size_t>(target - target_start));
        return true;
    }

    bool encode_utf8(std::string_view input, std::string& out) const {
        const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
        const std::size_t n = input.size();
        out.resize(n);  // GBK never takes more bytes than UTF-8 for the same character
        auto* target = reinterpret_cast<unsigned char*>(out.data());
        auto* const target_start = target;
        for (std::size_t i = 0; i < n;) {
            if (bytes[i] < 0x80) {
                *target++ = bytes[i++];
                continue;
            }
            std::uint32_t cp = 0;
            const std::size_t length = well_formed_length(bytes + i, n - i, cp);
            if (length == 0) return false;
            i += length;
            if (cp > 0xFFFF) {
                *target++ = '?';  // nothing beyond the BMP is in GBK
                continue;
            }
            const std::uint16_t code = from_bmp_[cp];
            if (code == kNothing) continue;
            if (code == kNone) {
                *target++ = '?';
            } else if (code < 0x100) {
                *target++ = static_cast<unsigned char>(code);
            } else {
                *target++ = static_cast<unsigned char>(code >> 8);
                *target++ = static_cast<unsigned char>(code & 0xFF);
            }
        }
        out.resize(static_cast<std::size_t>(target - target_start));
        return true;
    }

    bool keeps_ascii_structure(std::string_view input) const {
        if (!structure_check_usable_) return false;
        const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
        const std::size_t n = input.size();
        std::size_t i = 0;
#if defined(TOLVANI_AVX2_SCAN)
        if (avx2_ && !scan_avx2(bytes, n, i)) return false;
#endif
#if defined(__SSE2__)
        // A lead byte is never a continuation byte, so every occurrence of one of the few
        // lead bytes that can start a dropped character is the start of a sequence: no
        // need to walk the text character by character.
        __m128i leads[kMaxDroppedLeads] = {};
        for (std::size_t k = 0; k < dropped_lead_count_; ++k)
            leads[k] = _mm_set1_epi8(static_cast<char>(dropped_leads_[k]));
        for (; i + 16 <= n; i += 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            __m128i hits = _mm_setzero_si128();
            for (std::size_t k = 0; k < dropped_lead_count_; ++k)
                hits = _mm_or_si128(hits, _mm_cmpeq_epi8(chunk, leads[k]));
            for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits)); mask != 0; mask &= mask - 1)
                if (dropped_at(bytes, n, i + static_cast<std::size_t>(__builtin_ctz(mask)))) return false;
        }
#endif
        for (; i < n; ++i)
            if (is_dropped_lead_[bytes[i]] && dropped_at(bytes, n, i)) return false;
        return true;
    }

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

    // Whether a well-formed character that GBK drops starts at bytes[i]. An ill-formed
    // sequence becomes U+FFFD, which the build found safe.
    bool dropped_at(const unsigned char* bytes, std::size_t n, std::size_t i) const {
        if (i + 1 >= n) return false;  // one byte alone is ill-formed
        const unsigned pair = static_cast<unsigned>(bytes[i]) << 8 | bytes[i + 1];
        if ((unsafe_pairs_[pair >> 6] >> (pair & 63) & 1) == 0) return false;
        std::uint32_t cp = 0;
        if (well_formed_length(bytes + i, n - i, cp) == 0 || cp > 0xFFFF) return false;
        return (unsafe_[cp >> 6] >> (cp & 63) & 1) != 0;
    }

    // Whether the GBK round trip of u (to GBK and decoded again) keeps the pattern-visible
    // shape: one character that is not ASCII or the default "?", in step with the bytes.
    // A character a pattern ignoring case could take for an ASCII letter is unsafe too.
    bool round_trip_is_opaque(std::uint32_t u) const {
        const std::uint16_t code = from_bmp_[u];
        if (code == kNone) return true;
        if (code == kNothing) return false;
        char16_t back = 0;
        if (code < 0x100)
            back = singles_[code];
        else if ((code >> 8) >= 0x81 && (code >> 8) <= 0xFE)
            back = pairs_[((code >> 8) - 0x81) * 256 + (code & 0xFF)];
        const bool ascii_like =
            back < 0x80 || back == 0x017F || back == 0x212A || back == 0x0130 || back == 0x0131;
        return back != 0 && !ascii_like;
    }

#if defined(TOLVANI_AVX2_SCAN)
    // The check 32 bytes at a time. The first two bytes of each dropped character have a bit
    // (see build_block_scan_sets); a byte at i is a candidate when that bit is set for it
    // among the first bytes, for the byte after it among the second bytes and for the byte
    // after that among the third bytes (any byte for a two-byte character). Each set is
    // looked up by the byte's two nibbles, one table each, so it may hold more than it
    // should, never less: a candidate is checked exactly. With the converter's tables of
    // today, the punctuation of a Chinese page ("，", "“", "…") is no candidate at all.
    // Scans whole blocks from i on (and the two bytes after each) and leaves i after the
    // last one.
    __attribute__((target("avx2"))) static __m256i broadcast(const std::array<unsigned char, 16>& entries) {
        return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(entries.data())));
    }

    // The bits of each of the 32 bytes at bytes in the set given by its two nibble tables.
    __attribute__((target("avx2"))) static __m256i bits_of(const unsigned char* bytes, __m256i low,
                                                           __m256i high) {
        const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
        const __m256i nibble = _mm256_set1_epi8(0x0F);
        return _mm256_and_si256(
            _mm256_shuffle_epi8(low, _mm256_and_si256(chunk, nibble)),
            _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(chunk, 4), nibble)));
    }

    __attribute__((target("avx2"))) bool scan_avx2(const unsigned char* bytes, std::size_t n,
                                                   std::size_t& i) const {
        const __m256i lead_low = broadcast(lead_bits_[0]);
        const __m256i lead_high = broadcast(lead_bits_[1]);
        const __m256i second_low = broadcast(second_bits_[0]);
        const __m256i second_high = broadcast(second_bits_[1]);
        const __m256i third_low = broadcast(third_bits_[0]);
        const __m256i third_high = broadcast(third_bits_[1]);
        const __m256i zero = _mm256_setzero_si256();
        for (; i + 34 <= n; i += 32) {
            const __m256i leads = bits_of(bytes + i, lead_low, lead_high);
            if (_mm256_testz_si256(leads, leads)) continue;  // most blocks: ASCII, or characters GBK keeps
            const __m256i hits =
                _mm256_and_si256(leads, _mm256_and_si256(bits_of(bytes + i + 1, second_low, second_high),
                                                         bits_of(bytes + i + 2, third_low, third_high)));
            if (_mm256_testz_si256(hits, hits)) continue;
            auto mask = ~static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hits, zero)));
            for (; mask != 0; mask &= mask - 1)
                if (dropped_at(bytes, n, i + static_cast<std::size_t>(__builtin_ctz(mask)))) return false;
        }
        return true;
    }
#endif

    // The first two UTF-8 bytes of a character from U+0080 to U+FFFF, as one number.
    static unsigned first_two_bytes(std::uint32_t u) {
        return u < 0x800 ? (0xC0 | u >> 6) << 8 | (0x80 | (u & 0x3F))
                         : (0xE0 | u >> 12) << 8 | (0x80 | (u >> 6 & 0x3F));
    }

    void build_structure_check() {
        unsafe_.fill(0);
        unsafe_pairs_.fill(0);
        std::array<bool, 256> leads{};
        for (std::uint32_t u = 0x80; u < 0x10000; ++u) {
            if ((u >= 0xD800 && u <= 0xDFFF) || round_trip_is_opaque(u)) continue;
            unsafe_[u >> 6] |= std::uint64_t{1} << (u & 63);
            const unsigned pair = first_two_bytes(u);
            unsafe_pairs_[pair >> 6] |= std::uint64_t{1} << (pair & 63);
            leads[pair >> 8] = true;
        }
        dropped_lead_count_ = 0;
        for (std::size_t b = 0; b < leads.size(); ++b) {
            if (!leads[b]) continue;
            is_dropped_lead_[b] = true;
            if (dropped_lead_count_ < kMaxDroppedLeads)
                dropped_leads_[dropped_lead_count_] = static_cast<unsigned char>(b);
            ++dropped_lead_count_;
        }
        structure_check_usable_ = dropped_lead_count_ <= kMaxDroppedLeads && round_trip_is_opaque(0xFFFD);
        build_block_scan_sets();
#if defined(TOLVANI_AVX2_SCAN)
        __builtin_cpu_init();  // the tables may be built from a static constructor
        avx2_ = __builtin_cpu_supports("avx2") != 0;
#endif
    }

    // One bit for each pair of first bytes that starts a dropped character; while there are
    // more pairs than bits, the pairs of the lead byte with the most of them share one.
    void build_block_scan_sets() {
        std::map<unsigned, std::vector<unsigned>> pairs_by_lead;  // lead -> its pairs
        for (std::uint32_t u = 0x80; u < 0x10000; ++u) {
            if ((unsafe_[u >> 6] >> (u & 63) & 1) == 0) continue;
            const unsigned pair = first_two_bytes(u);
            std::vector<unsigned>& pairs = pairs_by_lead[pair >> 8];
            if (std::find(pairs.begin(), pairs.end(), pair) == pairs.end()) pairs.push_back(pair);
        }
        std::map<unsigned, bool> lead_shares;  // lead -> its pairs share one bit
        const auto groups = [&] {
            std::size_t count = 0;
            for (const auto& [lead, pairs] : pairs_by_lead) count += lead_shares[lead] ? 1 : pairs.size();
            return count;
        };
        while (groups() > kBlockScanBits) {
            unsigned widest = 0;
            std::size_t most = 0;
            for (const auto& [lead, pairs] : pairs_by_lead)
                if (!lead_shares[lead] && pairs.size() > most) most = pairs.size(), widest = lead;
            if (most <= 1) return;  // more leads than bits: the check is not usable then
            lead_shares[widest] = true;
        }
        std::map<unsigned, unsigned char> bit_of;  // pair -> its bit
        unsigned next_bit = 0;
        for (const auto& [lead, pairs] : pairs_by_lead) {
            const auto bit = static_cast<unsigned char>(1u << next_bit);
            for (const unsigned pair : pairs)
                bit_of[pair] = lead_shares[lead] ? bit : static_cast<unsigned char>(1u << next_bit++);
            if (lead_shares[lead]) ++next_bit;
        }
        const auto add = [](std::array<std::array<unsigned char, 16>, 2>& sets, unsigned byte,
                            unsigned char bit) {
            sets[0][byte & 15] = static_cast<unsigned char>(sets[0][byte & 15] | bit);
            sets[1][byte >> 4 & 15] = static_cast<unsigned char>(sets[1][byte >> 4 & 15] | bit);
        };
        for (std::uint32_t u = 0x80; u < 0x10000; ++u) {
            if ((unsafe_[u >> 6] >> (u & 63) & 1) == 0) continue;
            const unsigned pair = first_two_bytes(u);
            const unsigned char bit = bit_of[pair];
            add(lead_bits_, pair >> 8, bit);
            add(second_bits_, pair & 0xFF, bit);
            if (u < 0x800) {
                for (unsigned byte = 0; byte < 256; byte += 17)
                    add(third_bits_, byte, bit);  // any third byte
            } else {
                add(third_bits_, 0x80 | (u & 0x3F), bit);
            }
        }
    }

    template <typename Offset>
    std::size_t decode_into(std::string_view input, char16_t* out, Offset* offsets) const {
        const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
        const std::size_t n = input.size();
        std::size_t written = 0;
        for (std::size_t i = 0; i < n;) {
            // Pages are mostly ASCII: copy whole runs of it in a loop the compiler vectorises.
            std::size_t run = i;
            for (std::uint64_t word; run + 8 <= n; run += 8) {
                std::memcpy(&word, bytes + run, 8);
                if (word & 0x8080808080808080ULL) break;
            }
            while (run < n && bytes[run] < 0x80) ++run;
            if (run > i) {
                const std::size_t length = run - i;
                for (std::size_t j = 0; j < length; ++j)
                    out[written + j] = static_cast<char16_t>(bytes[i + j]);
                if (offsets)
                    for (std::size_t j = 0; j < length; ++j)
                        offsets[written + j] = static_cast<std::int32_t>(i + j);
                written += length;
                i = run;
                if (i == n) break;
            }
            const unsigned char b = bytes[i];
            if (offsets) offsets[written] = static_cast<std::int32_t>(i);
            if (b < 0x80) {
                out[written++] = static_cast<char16_t>(b);
                ++i;
            } else if (b >= 0x81 && b <= 0xFE) {
                const char16_t u = i + 1 < n ? pairs_[(b - 0x81) * 256 + bytes[i + 1]] : u'\0';
                out[written++] = u ? u : u'\uFFFD';
                i += u ? 2 : 1;
            } else {
                out[written++] = singles_[b];
                ++i;
            }
        }
        return written;
    }

    // Records the characters the converter cannot hold and lets it go on without them. The
    // stop callback decides first, as it does for one character at a time: it lets the
    // invisible ones go without a trace.
    static void note_unmappable(const void* context, UConverterFromUnicodeArgs* args, const UChar* units,
                                int32_t length, UChar32 code_point, UConverterCallbackReason reason,
                                UErrorCode* status) {
        if (reason != UCNV_UNASSIGNED && reason != UCNV_ILLEGAL && reason != UCNV_IRREGULAR) return;
        UCNV_FROM_U_CALLBACK_STOP(nullptr, args, units, length, code_point, reason, status);
        if (U_SUCCESS(*status)) return;
        auto* unmappable = static_cast<std::vector<bool>*>(const_cast<void*>(context));
        if (code_point >= 0 && static_cast<std::size_t>(code_point) < unmappable->size())
            (*unmappable)[static_cast<std::size_t>(code_point)] = true;
        *status = U_ZERO_ERROR;
    }

    // The BMP characters the converter may give bytes for, or drop: those its tables map,
    // fallbacks included, and the default-ignorable ones (which it drops when it cannot map
    // them). Every other character reaches its error callback. Surrogates are left out.
    static std::vector<UChar> from_unicode_candidates(UConverter* conv) {
        std::vector<UChar> units;
        UErrorCode status = U_ZERO_ERROR;
        const std::unique_ptr<USet, decltype(&uset_close)> set(uset_openEmpty(), uset_close);
        const std::unique_ptr<USet, decltype(&uset_close)> ignorable(uset_openEmpty(), uset_close);
        if (!set || !ignorable) return units;
        ucnv_getUnicodeSet(conv, set.get(), UCNV_ROUNDTRIP_AND_FALLBACK_SET, &status);
        uset_applyIntPropertyValue(ignorable.get(), UCHAR_DEFAULT_IGNORABLE_CODE_POINT, 1, &status);
        if (U_FAILURE(status)) return units;
        uset_addAll(set.get(), ignorable.get());
        uset_removeRange(set.get(), 0xD800, 0xDFFF);
        uset_removeRange(set.get(), 0x10000, 0x10FFFF);
        // The ranges come first among the set's items (strings, which a converter's set may
        // hold, come after them).
        for (int32_t range = 0; range < uset_getRangeCount(set.get()); ++range) {
            UChar32 first = 0;
            UChar32 last = 0;
            UErrorCode item_status = U_ZERO_ERROR;
            if (uset_getItem(set.get(), range, &first, &last, nullptr, 0, &item_status) != 0 ||
                U_FAILURE(item_status))
                return {};
            for (UChar32 u = first; u <= last; ++u) units.push_back(static_cast<UChar>(u));
        }
        return units;
    }

    // The candidate characters through the converter in one call; the offsets tell which
    // character each byte came from. A character with no bytes that the converter did not
    // report is one it drops (U+00AD and other invisible ones); a character that is no
    // candidate is one it cannot hold. The converter keeps no state between characters, so
    // this is what one call per character gives, at a fraction of the start-up time (most
    // of the BMP is not in GBK, and each such character takes the converter's error path).
    bool build_from_bmp(UConverter* conv) {
        const std::vector<UChar> units = from_unicode_candidates(conv);
        if (units.empty()) return false;
        std::vector<char> bytes(units.size() * 4);
        std::vector<int32_t> offsets(bytes.size());
        std::vector<bool> unmappable(0x10000);
        UErrorCode status = U_ZERO_ERROR;
        ucnv_resetFromUnicode(conv);
        ucnv_setFromUCallBack(conv, note_unmappable, &unmappable, nullptr, nullptr, &status);
        char* target = bytes.data();
        const UChar* source = units.data();
        ucnv_fromUnicode(conv, &target, bytes.data() + bytes.size(), &source, units.data() + units.size(),
                         offsets.data(), true, &status);
        if (U_FAILURE(status) || source != units.data() + units.size()) return false;
        std::vector<std::uint8_t> lengths(units.size());
        std::vector<std::uint16_t> codes(units.size());
        const auto written = static_cast<std::size_t>(target - bytes.data());
        for (std::size_t k = 0; k < written; ++k) {
            const auto j = static_cast<std::size_t>(offsets[k]);
            if (j >= units.size()) return false;
            codes[j] = static_cast<std::uint16_t>(codes[j] << 8 | static_cast<unsigned char>(bytes[k]));
            ++lengths[j];
        }
        from_bmp_.fill(kNone);
        for (std::size_t j = 0; j < units.size(); ++j) {
            const UChar u = units[j];
            if (unmappable[u]) continue;
            if (lengths[j] == 0) from_bmp_[u] = kNothing;
            if (lengths[j] == 1 || lengths[j] == 2) from_bmp_[u] = codes[j];
        }
        return true;
    }

    // Every pair of a lead byte (0x81-0xFE) and a trail byte (0x40-0xFE) through the converter
    // in one call; the offsets tell which pair each unit came from. A pair holds a character
    // when it gave exactly one unit, from its first byte, that is neither the substitute nor
    // a surrogate. Between pairs the converter keeps no state, and a trail byte it refuses
    // (0x7F) is a character of its own, never the start of the next pair: this is what one
    // call per pair gives, at a fraction of the start-up time.
    bool build_pairs(UConverter* conv) {
        constexpr int kTrails = 0xFE - 0x40 + 1;
        std::string bytes;
        bytes.reserve(126 * kTrails * 2);
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                bytes += static_cast<char>(lead);
                bytes += static_cast<char>(trail);
            }
        }
        std::vector<UChar> units(bytes.size() * 2);
        std::vector<int32_t> offsets(units.size());
        UErrorCode status = U_ZERO_ERROR;
        ucnv_reset(conv);
        UChar* target = units.data();
        const char* source = bytes.data();
        ucnv_toUnicode(conv, &target, units.data() + units.size(), &source, bytes.data() + bytes.size(),
                       offsets.data(), true, &status);
        if (U_FAILURE(status) || source != bytes.data() + bytes.size()) return false;
        std::vector<std::uint8_t> count(bytes.size() / 2);
        std::vector<UChar> unit(count.size());
        std::vector<bool> from_lead(count.size());
        for (std::size_t k = 0; k < static_cast<std::size_t>(target - units.data()); ++k) {
            const auto at = static_cast<std::size_t>(offsets[k]);
            if (at >= bytes.size()) return false;
            const std::size_t pair = at / 2;
            if (count[pair] < 2) ++count[pair];
            unit[pair] = units[k];
            from_lead[pair] = at % 2 == 0;
        }
        for (std::size_t pair = 0; pair < count.size(); ++pair) {
            const UChar u = unit[pair];
            if (count[pair] == 1 && from_lead[pair] && u != 0xFFFD && (u < 0xD800 || u > 0xDFFF))
                pairs_[(pair / kTrails) * 256 + 0x40 + pair % kTrails] = static_cast<char16_t>(u);
        }
        return true;
    }

    static std::unique_ptr<GbkTables> build() {
        UErrorCode status = U_ZERO_ERROR;
        const ConverterPtr conv(ucnv_open(converter_name(CodePage::Gbk), &status));
        if (U_FAILURE(status)) return nullptr;
        ucnv_setFromUCallBack(conv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
        auto tables = std::make_unique<GbkTables>();
        UChar units[4];
        for (int b = 0x80; b <= 0xFF; ++b) {
            const char byte = static_cast<char>(b);
            status = U_ZERO_ERROR;
            ucnv_reset(conv.get());
            const int32_t n = ucnv_toUChars(conv.get(), units, 4, &byte, 1, &status);
            tables->singles_[b] = U_SUCCESS(status) && n == 1 ? static_cast<char16_t>(units[0]) : u'\uFFFD';
        }
        if (!tables->build_pairs(conv.get()) || !tables->build_from_bmp(conv.get())) return nullptr;
        tables->build_structure_check();
        return tables;
    }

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
