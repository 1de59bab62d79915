#pragma once
// Text services over GBK byte strings.
//
// Positions and lengths count bytes and start at 1; a failed search gives -1.
// Searches step over double-byte characters (lead byte 0x81-0xFE followed by a
// trail byte), so a sought text never matches across the two bytes of one
// character. Cutting (left, right, mid) works on bytes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvani {

using Text = std::string;   // GBK bytes; logically ends at its first zero byte
using Bytes = std::string;  // counted bytes that may hold zero bytes

// How a search or comparison treats letter case. Only ASCII letters are ever folded.
enum class Case : bool { Sensitive, Insensitive };

// Byte length of the double-byte GBK character starting at text[i]: 2 for a lead byte
// followed by any byte, otherwise 1 (0 past the end). Inline: text walks call it per byte.
inline int gbk_char_length(std::string_view text, std::size_t i) {
    if (i >= text.size()) return 0;
    const auto c = static_cast<unsigned char>(text[i]);
    return c >= 0x81 && c <= 0xFE && i + 1 < text.size() ? 2 : 1;
}

int text_length(std::string_view text);

// First position of sought at or after start (below 1 counts as 1), -1 when absent.
// An empty sought text gives start while
// text remains, else -1.
int find_text(std::string_view text, std::string_view sought, int start = 1,
              Case letter_case = Case::Sensitive);

// Replaces occurrences left to right without rescanning the inserted text. Unchanged
// when text or sought is empty, start is past the end or count is 0. An omitted count
// replaces every occurrence.
Text replace_sub_text(std::string_view text, std::string_view sought, std::string_view with = {},
                      int start = 1, std::optional<int> count = std::nullopt,
                      Case letter_case = Case::Sensitive);

// Removes length bytes at start (both clamped to the text) and inserts with there.
Text replace_at(std::string_view text, int start, int length, std::string_view with = {});

// Empty inner pieces are kept; no piece after a final separator or for an empty text.
// An empty separator gives the whole text as one piece.
std::vector<Text> split_text(std::string_view text, std::string_view separator);

Text left(std::string_view text, int n);
Text right(std::string_view text, int n);
Text mid(std::string_view text, int start, int n);

// Only ASCII spaces (0x20) and full-width spaces (0xA1 0xA1) count as spaces here.
Text trim(std::string_view text);
Text remove_spaces(std::string_view text);

Text to_lower(std::string_view text);  // A-Z only; trail bytes of GBK characters untouched

// Sign of the order of a and b: -1, 0 or 1.
int compare_text(std::string_view a, std::string_view b, Case letter_case = Case::Sensitive);

// Full-width digits, signs and points count as their ASCII forms; then the leading
// number is read (leading blanks skipped); 0 when there is none.
double to_number(std::string_view text);
// to_number cut toward zero and clamped to the int range.
int to_integer(std::string_view text);

Text to_text(long long value);
Text to_text(int value);
Text to_text(double value);                  // whole values without decimals
Text to_text(bool value);                    // "真" / "假" in GBK
Text bytes_to_text(std::string_view bytes);  // up to the first zero byte

Text to_hex_text(long long value);  // upper case, no leading zeros; 0 gives "0"

Text char_from_code(int code);
Text blank_text(int n);  // n spaces

}  // namespace tolvani
