// The GBK tables: built once from the ICU converter, and the conversions that look them up.
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/uset.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/codepage_internal.h"

namespace tolvani::codepage_internal {

const GbkTables* GbkTables::instance() {
    static const std::unique_ptr<GbkTables> tables = build();
    return tables.get();
}

void GbkTables::decode(std::string_view input, std::u16string& out,
                       std::vector<std::int32_t>* offsets) const {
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
std::size_t GbkTables::encode(std::u16string_view input, std::size_t from, std::string& out) const {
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
bool GbkTables::decode_to_utf8(std::string_view input, std::string& out) const {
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

bool GbkTables::encode_utf8(std::string_view input, std::string& out) const {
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

template <typename Offset>
std::size_t GbkTables::decode_into(std::string_view input, char16_t* out, Offset* offsets) const {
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
            for (std::size_t j = 0; j < length; ++j) out[written + j] = static_cast<char16_t>(bytes[i + j]);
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
void GbkTables::note_unmappable(const void* context, UConverterFromUnicodeArgs* args, const UChar* units,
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
std::vector<UChar> GbkTables::from_unicode_candidates(UConverter* conv) {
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
bool GbkTables::build_from_bmp(UConverter* conv) {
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
bool GbkTables::build_pairs(UConverter* conv) {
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

std::unique_ptr<GbkTables> GbkTables::build() {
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

}  // namespace tolvani::codepage_internal
