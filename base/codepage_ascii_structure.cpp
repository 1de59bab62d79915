// The check that utf8_to_gbk() keeps a text's ASCII where it was, and the tables it builds.
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/codepage_internal.h"

#if defined(TOLVANI_AVX2_SCAN)
#include <immintrin.h>
#endif

namespace tolvani::codepage_internal {

#if defined(TOLVANI_AVX2_SCAN)
namespace {

// The check 32 bytes at a time. The first two bytes of each dropped character have a bit
// (see build_block_scan_sets); a byte at i is a candidate when that bit is set for it
// among the first bytes, for the byte after it among the second bytes and for the byte
// after that among the third bytes (any byte for a two-byte character). Each set is
// looked up by the byte's two nibbles, one table each, so it may hold more than it
// should, never less: a candidate is checked exactly. With the converter's tables of
// today, the punctuation of a Chinese page ("，", "“", "…") is no candidate at all.
// Scans whole blocks from i on (and the two bytes after each) and leaves i after the
// last one.
__attribute__((target("avx2"))) __m256i broadcast(const std::array<unsigned char, 16>& entries) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(entries.data())));
}

// The bits of each of the 32 bytes at bytes in the set given by its two nibble tables.
__attribute__((target("avx2"))) __m256i bits_of(const unsigned char* bytes, __m256i low, __m256i high) {
    const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    return _mm256_and_si256(_mm256_shuffle_epi8(low, _mm256_and_si256(chunk, nibble)),
                            _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(chunk, 4), nibble)));
}

}  // namespace
#endif

bool GbkTables::keeps_ascii_structure(std::string_view input) const {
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

// Whether a well-formed character that GBK drops starts at bytes[i]. An ill-formed
// sequence becomes U+FFFD, which the build found safe.
bool GbkTables::dropped_at(const unsigned char* bytes, std::size_t n, std::size_t i) const {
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
bool GbkTables::round_trip_is_opaque(std::uint32_t u) const {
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
__attribute__((target("avx2"))) bool GbkTables::scan_avx2(const unsigned char* bytes, std::size_t n,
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
unsigned GbkTables::first_two_bytes(std::uint32_t u) {
    return u < 0x800 ? (0xC0 | u >> 6) << 8 | (0x80 | (u & 0x3F))
                     : (0xE0 | u >> 12) << 8 | (0x80 | (u >> 6 & 0x3F));
}

void GbkTables::build_structure_check() {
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
void GbkTables::build_block_scan_sets() {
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
            for (unsigned byte = 0; byte < 256; byte += 17) add(third_bits_, byte, bit);  // any third byte
        } else {
            add(third_bits_, 0x80 | (u & 0x3F), bit);
        }
    }
}

}  // namespace tolvani::codepage_internal
