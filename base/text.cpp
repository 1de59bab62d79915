#include "base/text.h"

#include <locale.h>
#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace tolvani {

namespace {

constexpr char kFullWidthSpace[] = "\xA1\xA1";

bool is_lead_byte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

bool is_ascii_upper(unsigned char c) { return c >= 'A' && c <= 'Z'; }

unsigned char fold(unsigned char c) { return is_ascii_upper(c) ? static_cast<unsigned char>(c + 32) : c; }

// A text ends at its first zero byte; nothing after it is seen.
std::string_view visible(std::string_view text) {
    if (text.empty()) return {};  // a default view has no data pointer to hand to memchr
    const void* zero = std::memchr(text.data(), 0, text.size());
    return zero ? text.substr(0, static_cast<std::size_t>(static_cast<const char*>(zero) - text.data()))
                : text;
}

// The first character boundary at or after the 0-based byte offset from.
std::size_t align_to_character(std::string_view text, std::size_t from) {
    std::size_t i = 0;
    while (i < from) i += static_cast<std::size_t>(gbk_char_length(text, i));
    return i;
}

// A sought text prepared for repeated searches. Only whole characters match: the bytes
// line up character by character because equal lead bytes start characters of equal
// length, and a sought text that ends in a lone lead byte may only match a lone lead
// byte at the very end of the text. Case::Insensitive folds single-byte letters only.
class SoughtText final {
  public:
    SoughtText(std::string_view sought, Case letter_case)
        : folded_(sought), ignore_case_(letter_case == Case::Insensitive) {
        for (std::size_t j = 0; j < folded_.size();) {
            const int len = gbk_char_length(folded_, j);
            if (len == 1) {
                const auto c = static_cast<unsigned char>(folded_[j]);
                if (ignore_case_) folded_[j] = static_cast<char>(fold(c));
                ends_in_lone_lead_ = j + 1 == folded_.size() && is_lead_byte(c);
            }
            j += static_cast<std::size_t>(len);
        }
    }

    std::size_t size() const { return folded_.size(); }

    // The first match at a character boundary at or after boundary, npos when none.
    // Candidates are found byte-wise (fast); a candidate counts only at a character
    // boundary: after a byte that cannot be a lead byte, or after a known boundary, the
    // bytes in the lead range pair up, so an even run of them before it marks a boundary.
    std::size_t find(std::string_view text, std::size_t boundary) const {
        const std::size_t n = text.size();
        const std::size_t m = folded_.size();
        if (m == 0 || m > n) return std::string_view::npos;
        std::size_t known = boundary;
        for (std::size_t pos = boundary; pos + m <= n;) {
            const std::size_t at = next_candidate(text, pos);
            if (at == std::string_view::npos) break;
            std::size_t run = 0;
            while (at - run > known && is_lead_byte(static_cast<unsigned char>(text[at - run - 1]))) ++run;
            if (run % 2 == 0) {
                if (!ends_in_lone_lead_ || at + m == n) return at;
                known = at;
            } else {
                known = at + 1;  // at is the second byte of a character
            }
            pos = at + 1;
        }
        return std::string_view::npos;
    }

  private:
    unsigned char byte_at(std::string_view text, std::size_t i) const {
        const auto c = static_cast<unsigned char>(text[i]);
        return ignore_case_ ? fold(c) : c;
    }

    // The next offset at or after pos where the bytes match, boundary or not.
    std::size_t next_candidate(std::string_view text, std::size_t pos) const {
        if (!ignore_case_) return text.find(folded_, pos);
        const auto first = static_cast<unsigned char>(folded_[0]);
        if (first < 'a' || first > 'z') {
            // A first byte without a case: memchr finds the candidates.
            for (std::size_t i = text.find(static_cast<char>(first), pos);
                 i != std::string_view::npos && i + folded_.size() <= text.size();
                 i = text.find(static_cast<char>(first), i + 1))
                if (matches_at(text, i)) return i;
            return std::string_view::npos;
        }
        for (std::size_t i = pos; i + folded_.size() <= text.size(); ++i) {
            if (byte_at(text, i) == first && matches_at(text, i)) return i;
        }
        return std::string_view::npos;
    }

    bool matches_at(std::string_view text, std::size_t i) const {
        const std::size_t m = folded_.size();
        for (std::size_t j = 0; j < m;) {
            if (gbk_char_length(folded_, j) == 2) {
                if (text[i + j] != folded_[j] || text[i + j + 1] != folded_[j + 1]) return false;
                j += 2;
            } else {
                if (byte_at(text, i + j) != static_cast<unsigned char>(folded_[j])) return false;
                ++j;
            }
        }
        return true;
    }

    std::string folded_;
    bool ignore_case_;
    bool ends_in_lone_lead_ = false;
};

bool space_at(std::string_view text, std::size_t i, int len) {
    return (len == 1 && text[i] == ' ') || (len == 2 && text.substr(i, 2) == kFullWidthSpace);
}

// Full-width forms (A3A1-A3FE) and the full-width space become their ASCII forms.
std::string ascii_forms(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const int len = gbk_char_length(text, i);
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        if (len == 2) {
            const unsigned char trail = static_cast<unsigned char>(text[i + 1]);
            if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE)
                out.push_back(static_cast<char>(trail - 0x80));
            else if (lead == 0xA1 && trail == 0xA1)
                out.push_back(' ');
            else
                out.append(text.substr(i, 2));
        } else {
            out.push_back(text[i]);
        }
        i += static_cast<std::size_t>(len);
    }
    return out;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The digits use "." whatever the process locale says (Qt sets the user's locale).
double parse_c_number(const std::string& number) {
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    if (!c_locale) {
        double value = 0;
        std::from_chars(number.data(), number.data() + number.size(), value);
        return value;
    }
    return strtod_l(number.c_str(), nullptr, c_locale);
}

}  // namespace

int text_length(std::string_view text) { return static_cast<int>(visible(text).size()); }

int find_text(std::string_view text, std::string_view sought, int start, Case letter_case) {
    text = visible(text);
    sought = visible(sought);
    if (start < 1) start = 1;
    const auto from = static_cast<std::size_t>(start - 1);
    if (from >= text.size()) return -1;
    if (sought.empty()) return start;
    const std::size_t at = SoughtText(sought, letter_case).find(text, align_to_character(text, from));
    return at == std::string_view::npos ? -1 : static_cast<int>(at + 1);
}

Text replace_sub_text(std::string_view text, std::string_view sought, std::string_view with, int start,
                      std::optional<int> count, Case letter_case) {
    text = visible(text);
    sought = visible(sought);
    with = visible(with);
    if (start < 1) start = 1;
    const auto from = static_cast<std::size_t>(start - 1);
    // A negative count replaces nothing, like 0.
    if (text.empty() || sought.empty() || from >= text.size() || (count && *count <= 0)) return Text(text);

    Text out;
    out.reserve(text.size());
    std::size_t copied = 0;
    const SoughtText pattern(sought, letter_case);
    std::size_t search_from = align_to_character(text, from);
    long long left_to_do = count ? *count : std::numeric_limits<long long>::max();
    while (left_to_do > 0) {
        const std::size_t at = pattern.find(text, search_from);
        if (at == std::string_view::npos) break;
        out.append(text.substr(copied, at - copied));
        out.append(with);
        copied = search_from = at + sought.size();
        --left_to_do;
    }
    out.append(text.substr(copied));
    return out;
}

Text replace_at(std::string_view text, int start, int length, std::string_view with) {
    text = visible(text);
    with = visible(with);
    const auto size = static_cast<long long>(text.size());
    const long long begin = std::clamp<long long>(start, 1, size + 1) - 1;
    const long long end = std::clamp<long long>(begin + std::max(length, 0), begin, size);
    Text out(text.substr(0, static_cast<std::size_t>(begin)));
    out.append(with);
    out.append(text.substr(static_cast<std::size_t>(end)));
    return out;
}

std::vector<Text> split_text(std::string_view text, std::string_view separator) {
    text = visible(text);
    separator = visible(separator);
    std::vector<Text> pieces;
    if (text.empty()) return pieces;
    if (separator.empty()) {
        pieces.emplace_back(text);
        return pieces;
    }
    const SoughtText pattern(separator, Case::Sensitive);
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t at = pattern.find(text, from);
        if (at == std::string_view::npos) {
            pieces.emplace_back(text.substr(from));
            break;
        }
        pieces.emplace_back(text.substr(from, at - from));
        from = at + separator.size();
    }
    return pieces;
}

Text left(std::string_view text, int n) {
    text = visible(text);
    if (n <= 0) return {};
    return Text(text.substr(0, static_cast<std::size_t>(n)));
}

Text right(std::string_view text, int n) {
    text = visible(text);
    if (n <= 0) return {};
    const std::size_t take = std::min(text.size(), static_cast<std::size_t>(n));
    return Text(text.substr(text.size() - take));
}

Text mid(std::string_view text, int start, int n) {
    text = visible(text);
    if (n <= 0 || start < 1 || static_cast<std::size_t>(start) > text.size()) return {};
    return Text(text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(n)));
}

Text trim(std::string_view text) {
    text = visible(text);
    std::size_t begin = text.size();
    std::size_t end = 0;
    for (std::size_t i = 0; i < text.size();) {
        const int len = gbk_char_length(text, i);
        if (!space_at(text, i, len)) {
            if (begin == text.size()) begin = i;
            end = i + static_cast<std::size_t>(len);
        }
        i += static_cast<std::size_t>(len);
    }
    return begin < end ? Text(text.substr(begin, end - begin)) : Text();
}

Text remove_spaces(std::string_view text) {
    text = visible(text);
    Text out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const int len = gbk_char_length(text, i);
        if (!space_at(text, i, len)) out.append(text.substr(i, static_cast<std::size_t>(len)));
        i += static_cast<std::size_t>(len);
    }
    return out;
}

Text to_lower(std::string_view text) {
    Text out(visible(text));
    for (std::size_t i = 0; i < out.size();) {
        const int len = gbk_char_length(out, i);
        if (len == 1) out[i] = static_cast<char>(fold(static_cast<unsigned char>(out[i])));
        i += static_cast<std::size_t>(len);
    }
    return out;
}

int compare_text(std::string_view a, std::string_view b, Case letter_case) {
    const bool match_case = letter_case == Case::Sensitive;
    const Text x = match_case ? Text(visible(a)) : to_lower(a);
    const Text y = match_case ? Text(visible(b)) : to_lower(b);
    const int order = std::string_view(x).compare(y);  // char_traits<char> compares as unsigned
    return (order > 0) - (order < 0);
}

double to_number(std::string_view text) {
    const std::string s = ascii_forms(visible(text));
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;

    // The longest leading [sign] digits [. digits] [e [sign] digits], read in the C locale.
    const std::size_t begin = i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < s.size() && is_digit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && is_digit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && is_digit(s[j])) {
            while (j < s.size() && is_digit(s[j])) ++j;
            i = j;
        }
    }
    return parse_c_number(s.substr(begin, i - begin));
}

int to_integer(std::string_view text) {
    const double value = std::trunc(to_number(text));
    if (!(value >= std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

Text to_text(long long value) { return std::to_string(value); }

Text to_text(int value) { return std::to_string(value); }

Text to_text(double value) {
    if (value == 0) return "0";  // also for -0
    // Fixed notation, shortest digits that read back the same: whole values have no
    // decimals and large ones no exponent.
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc()) return {};
    return Text(buffer, result.ptr);
}

Text to_text(bool value) { return value ? "\xD5\xE6" : "\xBC\xD9"; }

Text bytes_to_text(std::string_view bytes) { return Text(visible(bytes)); }

Text to_hex_text(long long value) {
    // Negative values show their two's complement bits, as the 64-bit word holds them.
    auto bits = static_cast<unsigned long long>(value);
    char buffer[16];
    char* end = buffer + sizeof buffer;
    char* p = end;
    do {
        *--p = "0123456789ABCDEF"[bits & 0xF];
        bits >>= 4;
    } while (bits != 0);
    return Text(p, end);
}

Text char_from_code(int code) {
    const auto byte = static_cast<unsigned char>(code & 0xFF);
    return byte == 0 ? Text() : Text(1, static_cast<char>(byte));
}

Text blank_text(int n) { return n > 0 ? Text(static_cast<std::size_t>(n), ' ') : Text(); }

}  // namespace tolvani
