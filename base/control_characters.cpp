/*
 * Sorts the bytes of a UTF-8 text into units: control characters, printable text, or bytes that
 * are not UTF-8. sequence_length checks one multi-byte sequence, utf8_unit_at classifies the unit
 * at a position, and first_unsafe_unit skips printable ASCII quickly and classifies only what
 * remains.
 */
#include "base/control_characters.h"

namespace tolvani {

namespace {

// A continuation byte is 0x80 to 0xBF, with top bits 10.
bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence that starts at text[at] with a byte of 0x80 and
// up, or 0 when none does (overlong forms and surrogates are not valid).
std::size_t sequence_length(std::string_view text, std::size_t at) {
    // Bytes past the end read as 0, which no check accepts, so a truncated sequence gives 0.
    const auto byte = [&](std::size_t k) {
        return at + k < text.size() ? static_cast<unsigned char>(text[at + k]) : 0;
    };
    const unsigned char lead = byte(0);
    const unsigned char second = byte(1);
    if (lead >= 0xC2 && lead <= 0xDF) return continuation(second) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // E0 needs a second byte of A0 or more to rule out overlong forms; ED stops at 9F to rule
        // out surrogates.
        const bool second_ok = lead == 0xE0   ? second >= 0xA0 && second <= 0xBF
                               : lead == 0xED ? second >= 0x80 && second <= 0x9F
                                              : continuation(second);
        return second_ok && continuation(byte(2)) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // F0 needs 90 or more (overlong), and F4 stops at 8F so nothing beyond U+10FFFF passes.
        const bool second_ok = lead == 0xF0   ? second >= 0x90 && second <= 0xBF
                               : lead == 0xF4 ? second >= 0x80 && second <= 0x8F
                                              : continuation(second);
        return second_ok && continuation(byte(2)) && continuation(byte(3)) ? 4 : 0;
    }
    return 0;
}

}  // namespace

Utf8Unit utf8_unit_at(std::string_view text, std::size_t at) {
    // at must be below text.size().
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x20 || lead == 0x7F) return {Utf8Unit::Kind::Control, 1, lead};
    if (lead < 0x80) return {Utf8Unit::Kind::Text, 1, lead};
    const std::size_t length = sequence_length(text, at);
    // An ill-formed byte counts as a unit of one byte, so scanning resumes at the next byte.
    if (length == 0) return {Utf8Unit::Kind::NotUtf8, 1, lead};
    // U+0080–U+009F are the two bytes C2 80 to C2 9F.
    if (lead == 0xC2 && static_cast<unsigned char>(text[at + 1]) <= 0x9F)
        return {Utf8Unit::Kind::Control, 2, static_cast<unsigned char>(text[at + 1])};
    return {Utf8Unit::Kind::Text, length, 0};
}

std::size_t next_non_ascii_or_control(std::string_view text, std::size_t from) {
    for (std::size_t k = from; k < text.size(); ++k) {
        const auto c = static_cast<unsigned char>(text[k]);
        if (c < 0x20 || c >= 0x7F) return k;
    }
    return text.size();
}

// For example, "ab\xC2\x85" gives 2, because U+0085 is a C1 control.
std::size_t first_unsafe_unit(std::string_view text, std::size_t from) {
    for (std::size_t k = next_non_ascii_or_control(text, from); k < text.size();) {
        const Utf8Unit unit = utf8_unit_at(text, k);
        if (unit.kind != Utf8Unit::Kind::Text) return k;
        k = next_non_ascii_or_control(text, k + unit.length);
    }
    return text.size();
}

}  // namespace tolvani
