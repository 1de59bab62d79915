/*
 * Checks the byte-wise double-byte text services against a reference that works on whole
 * characters. The reference cuts each text into characters and counts a match only as a run of
 * equal characters. Find, replace and split must agree with it over fixed tricky texts, with every
 * start and count, and over random texts. The later tests spell out single cases for cutting,
 * trimming, case folding, comparison and number conversion.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/support/gbk_literal.h"

namespace tolvani {
namespace {

using test::G;

// ---------------------------------------------------------------------------------------
// A plainly correct reference: the text is cut into whole characters first, and a match is
// a run of equal characters. The services under test work on bytes and must agree.

Case letter_case(bool ignore_case) { return ignore_case ? Case::Insensitive : Case::Sensitive; }

// A byte from 0x81 to 0xFE leads a two-byte character only when another byte follows it. So
// "x\x81" cuts into {"x", "\x81"}, and 0x80 is always a one-byte character.
std::vector<std::string> characters(std::string_view text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t len = c >= 0x81 && c <= 0xFE && i + 1 < text.size() ? 2 : 1;
        out.emplace_back(text.substr(i, len));
        i += len;
    }
    return out;
}

// Case folds only one-byte ASCII letters, and two-byte characters must match exactly. So
// "\x81\x41" never equals "\x81\x61", even when case is ignored.
bool same_character(const std::string& a, const std::string& b, bool ignore_case) {
    if (a.size() != b.size()) return false;
    if (a.size() == 1 && ignore_case) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        return lower(a[0]) == lower(b[0]);
    }
    return a == b;
}

// Positions are 1-based. A start below 1 counts as 1, and a start past the end gives -1. An empty
// sought text is found at the start itself, so an empty text never yields 1.
int reference_find(std::string_view text, std::string_view sought, int start, bool ignore_case) {
    start = std::max(start, 1);
    if (static_cast<std::size_t>(start) > text.size()) return -1;
    if (sought.empty()) return start;
    const auto t = characters(text);
    const auto s = characters(sought);
    std::size_t offset = 0;
    for (std::size_t k = 0; k < t.size(); offset += t[k].size(), ++k) {
        // Characters that begin before start are skipped. When start falls on the second byte of a
        // character, the search begins at the next character. The loop also stops matching once
        // too few characters remain.
        if (offset + 1 < static_cast<std::size_t>(start) || k + s.size() > t.size()) continue;
        bool all = true;
        for (std::size_t j = 0; j < s.size() && all; ++j) all = same_character(t[k + j], s[j], ignore_case);
        if (all) return static_cast<int>(offset + 1);
    }
    return -1;
}

// Text before start is copied unchanged. Each match is replaced, and the search resumes after it,
// so inserted text is never searched. Example: "aaaa" with "aa" matches at 1 and 3, giving "aa".
std::string reference_replace(std::string_view text, std::string_view sought, std::string_view with,
                              int start, std::optional<int> count, bool match_case) {
    if (text.empty() || sought.empty() || std::max(start, 1) > static_cast<int>(text.size()) ||
        (count && *count <= 0))
        return std::string(text);
    std::string out;
    int from = std::max(start, 1);
    // copied stays 1 even when start is later, so the untouched prefix goes into out with the
    // first match.
    int copied = 1;
    for (int done = 0; !count || done < *count; ++done) {
        const int at =
            from > static_cast<int>(text.size()) ? -1 : reference_find(text, sought, from, !match_case);
        if (at < 0) break;
        out.append(text.substr(copied - 1, at - copied));
        out.append(with);
        copied = from = at + static_cast<int>(sought.size());
    }
    out.append(text.substr(copied - 1));
    return out;
}

// A separator at the very end adds no empty piece, because the loop ends once from passes the
// size. Example: ";a;;b;" splits into "", "a", "", "b", and stops with from at 7 past size 6.
std::vector<std::string> reference_split(std::string_view text, std::string_view separator) {
    std::vector<std::string> out;
    if (text.empty()) return out;
    if (separator.empty()) return {std::string(text)};
    int from = 1;
    while (from <= static_cast<int>(text.size())) {
        const int at = reference_find(text, separator, from, false);
        if (at < 0) {
            out.emplace_back(text.substr(from - 1));
            break;
        }
        out.emplace_back(text.substr(from - 1, at - from));
        from = at + static_cast<int>(separator.size());
    }
    return out;
}

// Texts whose bytes trap byte-wise code: trail bytes that look like ASCII ("\x95\x5C" ends
// in a backslash, "\x81\x40" in "@", "\x81\x41" in "A"), lone lead bytes at the end, empty
// texts, full-width spaces and digits, and 0x80, a character of its own that is no lead byte
// (so the byte after it is a character too).
const std::vector<std::string>& tricky_texts() {
    // Each entry mixes characters whose bytes differ from how they read byte by byte.
    static const std::vector<std::string> texts = {
        "",
        "abc",
        "\x95\x5C",
        "a\x95\x5C\\b",
        "\x81\x40@\x81\x40",
        "x\x81",
        "\\\x95\x5C\x95",
        "\xA1\xA1 a\xA1\xA1",
        "\xA3\xB1\xA3\xB2.5",
        "AbC\x81\x41"
        "aBc",
        "\x95\x5C\x95\x5C\x95\x5C",
        G("网盘;资源;;搜索"),
        ";a;;b;",
        "\xD5\xE6\xBC\xD9\xD5\xE6",
        "\x80\x5C",
        "a\x80\x41\x80",
        ";\x80;;\x80\x81\x40@",
    };
    return texts;
}

const std::vector<std::string>& tricky_sought() {
    // These include half characters and byte pairs that straddle two characters, such as
    // "\x5C\x95" and "\xE6\xBC". They occur as bytes in the texts but never as characters.
    static const std::vector<std::string> sought = {
        "",
        "\\",
        "@",
        "A",
        "a",
        "abc",
        "\x95",
        "\x81",
        "\x5C\x95",
        "\x95\x5C",
        ";",
        ";;",
        "\xA1",
        "\xA1\xA1",
        "b\\",
        G("盘"),
        "\xBC",
        "\x40",
        "\x5C\x95\x5C",
        "x\x81",
        "\xE6\xBC",
        "\xD9\xD5",
        "C\x81\x41",
        "\x80",
    };
    return sought;
}

TEST(GbkTextTable, FindAgreesWithCharacterReference) {
    for (const auto& text : tricky_texts()) {
        for (const auto& sought : tricky_sought()) {
            // Starts run from -1 to size plus 2, which covers the clamp below 1 and the -1 past
            // the end.
            for (int start = -1; start <= static_cast<int>(text.size()) + 2; ++start) {
                for (const bool ignore_case : {false, true}) {
                    EXPECT_EQ(find_text(text, sought, start, letter_case(ignore_case)),
                              reference_find(text, sought, start, ignore_case))
                        << testing::PrintToString(text) << " / " << testing::PrintToString(sought) << " from "
                        << start << (ignore_case ? " ignoring case" : "");
                }
            }
        }
    }
}

TEST(GbkTextTable, ReplaceAgreesWithCharacterReference) {
    for (const auto& text : tricky_texts()) {
        for (const auto& sought : tricky_sought()) {
            for (const int start : {0, 1, 2, 3, 4}) {
                // No count means every match, 0 means none, and 1 and 2 stop early.
                for (const std::optional<int> count : {std::optional<int>(), std::optional<int>(0),
                                                       std::optional<int>(1), std::optional<int>(2)}) {
                    for (const bool match_case : {false, true}) {
                        EXPECT_EQ(
                            replace_sub_text(text, sought, "<\\>", start, count, letter_case(!match_case)),
                            reference_replace(text, sought, "<\\>", start, count, match_case))
                            << testing::PrintToString(text) << " / " << testing::PrintToString(sought)
                            << " from " << start << " count " << (count ? std::to_string(*count) : "all");
                    }
                }
            }
        }
    }
}

// Split takes no case option, and the reference compares it with case kept.
TEST(GbkTextTable, SplitAgreesWithCharacterReference) {
    for (const auto& text : tricky_texts()) {
        for (const auto& separator : tricky_sought()) {
            EXPECT_EQ(split_text(text, separator), reference_split(text, separator))
                << testing::PrintToString(text) << " / " << testing::PrintToString(separator);
        }
    }
}

// Length, left, right and mid count bytes and may cut a two-byte character in half. Counts are
// clipped to 0..n. Example: mid("abc", 2, 99) takes 3 and gives "bc".
TEST(GbkTextTable, CuttingIsByteWiseAndClipped) {
    for (const auto& text : tricky_texts()) {
        const int n = static_cast<int>(text.size());
        ASSERT_EQ(text_length(text), n);
        for (int k = -2; k <= n + 2; ++k) {
            const std::size_t take = static_cast<std::size_t>(std::clamp(k, 0, n));
            EXPECT_EQ(left(text, k), text.substr(0, take));
            EXPECT_EQ(right(text, k), text.substr(text.size() - take));
            for (int start = -1; start <= n + 2; ++start) {
                const bool outside = k <= 0 || start < 1 || start > n;
                EXPECT_EQ(mid(text, start, k), outside ? std::string() : text.substr(start - 1, take));
            }
        }
    }
}

// Short texts from an alphabet of lead bytes, trail bytes that look like ASCII and letters,
// so that runs of lead-range bytes of every length and parity occur.
TEST(GbkTextTable, RandomTextsAgreeWithCharacterReference) {
    // The alphabet holds letters of both cases, backslash, "@" and lead bytes. A fixed seed makes
    // every failing round repeat.
    const std::string alphabet = "aA\\@\x95\x81\xA1\xD5\xE6";
    std::mt19937 random(20240611);
    const auto make = [&](std::size_t max_length) {
        std::string out(random() % (max_length + 1), ' ');
        for (char& c : out) c = alphabet[random() % alphabet.size()];
        return out;
    };
    // ASSERT stops at the first disagreement, so one failing round is reported instead of
    // thousands.
    for (int round = 0; round < 20000; ++round) {
        const std::string text = make(14);
        const std::string sought = make(3);
        const int start = static_cast<int>(random() % 6);
        const bool ignore_case = random() % 2 == 0;
        ASSERT_EQ(find_text(text, sought, start, letter_case(ignore_case)),
                  reference_find(text, sought, start, ignore_case))
            << testing::PrintToString(text) << " / " << testing::PrintToString(sought) << " from " << start;
        ASSERT_EQ(replace_sub_text(text, sought, "#", start, std::nullopt, letter_case(ignore_case)),
                  reference_replace(text, sought, "#", start, std::nullopt, !ignore_case))
            << testing::PrintToString(text) << " / " << testing::PrintToString(sought) << " from " << start;
        ASSERT_EQ(split_text(text, sought), reference_split(text, sought))
            << testing::PrintToString(text) << " / " << testing::PrintToString(sought);
    }
}

// The cases the table above exists for, spelt out.
TEST(FindText, NeverMatchesInsideADoubleByteCharacter) {
    EXPECT_EQ(find_text("\x95\x5C", "\\"), -1);
    // The characters are "a", "\x95\x5C", "\\", "b", so the lone backslash is found at byte 4.
    EXPECT_EQ(find_text("a\x95\x5C\\b", "\\"), 4);
    EXPECT_EQ(find_text("\x81\x40@", "@"), 3);
    EXPECT_EQ(find_text("\x81\x41", "a", 1, Case::Insensitive), -1);
    EXPECT_EQ(find_text("x\x81", "\x81"), 2);      // a lone lead byte at the end is a character
    EXPECT_EQ(find_text("\x81\x40", "\x81"), -1);  // but not the first half of one
    EXPECT_EQ(find_text("\xD5\xE6\xBC\xD9", "\xE6\xBC"), -1);
    EXPECT_EQ(find_text("ab", ""), 1);
    EXPECT_EQ(find_text("ab", "", 2), 2);
    EXPECT_EQ(find_text("ab", "", 3), -1);
    // An empty text has no position 1 to return, even for an empty sought text.
    EXPECT_EQ(find_text("", ""), -1);
    EXPECT_EQ(find_text("ab\0cd", "c"), -1);  // a text ends at its first zero byte
}

TEST(ReplaceSubText, LeftToRightWithoutRescanning) {
    // Matches are not searched again after replacing. "aaa" turns into six letters, and "aaaa"
    // with "aa" gives two matches.
    EXPECT_EQ(replace_sub_text("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(replace_sub_text("aaaa", "aa", "a"), "aa");
    // Starting at 3 skips the "b" at 2, and only the "b" at 5 is removed.
    EXPECT_EQ(replace_sub_text("abcabc", "b", "", 3), "abcac");
    EXPECT_EQ(replace_sub_text("abcabc", "b", "X", 1, 1), "aXcabc");
    EXPECT_EQ(replace_sub_text("ABab", "a", "x", 1, std::nullopt, Case::Insensitive), "xBxb");
    EXPECT_EQ(replace_sub_text("ABab", "a", "x"), "ABxb");
    EXPECT_EQ(replace_sub_text("\x95\x5C\\", "\\", "/"), "\x95\x5C/");
    EXPECT_EQ(replace_sub_text("abc", "b", "x", 4), "abc");
    EXPECT_EQ(replace_sub_text("abc", "b", "x", 1, -1), "abc");
}

// Start is 1-based, and 0 counts as 1. A start past the end appends. A negative length removes
// nothing, so the text is inserted.
TEST(ReplaceAt, ClampsStartAndLength) {
    EXPECT_EQ(replace_at("abcdef", 2, 3, "X"), "aXef");
    EXPECT_EQ(replace_at("abc", 2, 99), "a");
    EXPECT_EQ(replace_at("abc", 0, 1, "X"), "Xbc");
    EXPECT_EQ(replace_at("abc", 9, 1, "X"), "abcX");
    EXPECT_EQ(replace_at("abc", 2, -5, "X"), "aXbc");
}

// Empty pieces between separators are kept. ";" alone gives one empty piece, and an empty text
// gives none.
TEST(SplitText, KeepsInnerEmptyPiecesButNoneAfterTheLast) {
    EXPECT_EQ(split_text("a;;b", ";"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(split_text("a;b;", ";"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(split_text(";", ";"), (std::vector<std::string>{""}));
    EXPECT_TRUE(split_text("", ";").empty());
    EXPECT_EQ(split_text("\x95\x5C\\x", "\\"), (std::vector<std::string>{"\x95\x5C", "x"}));
}

// Only ASCII spaces and the full-width space "\xA1\xA1" count, and each only as a whole character.
// Tab and newline stay.
TEST(Spaces, OnlyAsciiAndFullWidthSpacesGo) {
    const std::string fw = "\xA1\xA1";
    EXPECT_EQ(trim(" " + fw + "a b" + fw + " "), "a b");
    EXPECT_EQ(trim("\ta \n"), "\ta \n");
    EXPECT_EQ(trim(fw + fw), "");
    EXPECT_EQ(trim("\xB0\xA1\xA1"), "\xB0\xA1\xA1");  // a character ending in A1 next to a lone A1
    EXPECT_EQ(remove_spaces(" a" + fw + "b\t c "), "ab\tc");
    // The characters are "\xB0\xA1" and "\xA1\xA1", and only the second is a space.
    EXPECT_EQ(remove_spaces("\xB0\xA1\xA1\xA1"), "\xB0\xA1");
}

TEST(ToLowerAndCompare, FoldAsciiLettersOnly) {
    EXPECT_EQ(to_lower("AbZ\x81\x41"
                       "C"),
              "abz\x81\x41"
              "c");
    // Results are -1, 0 or 1. "ABC" sorts before "abc" because uppercase letters have lower byte
    // values.
    EXPECT_EQ(compare_text("abc", "abd"), -1);
    EXPECT_EQ(compare_text("b", "a"), 1);
    EXPECT_EQ(compare_text("ABC", "abc"), -1);
    EXPECT_EQ(compare_text("ABC", "abc", Case::Insensitive), 0);
    EXPECT_EQ(compare_text("\xB0\xA1", "a"), 1);  // bytes compare unsigned
    EXPECT_EQ(compare_text("", ""), 0);
}

// Leading blanks are skipped, and the longest number at the front is read. "2e" reads as 2 because
// the exponent has no digits. Full-width digits, signs and point count, but an ASCII-looking trail
// byte does not.
TEST(ToNumber, ReadsTheLeadingNumber) {
    const struct {
        std::string text;
        double value;
    } cases[] = {
        {"42", 42},
        {"  -3.5abc", -3.5},
        {"+7", 7},
        {".5", 0.5},
        {"1e3x", 1000},
        {"2e", 2},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"\xA3\xB1\xA3\xB2", 12},                    // full-width digits
        {"\xA3\xAD\xA3\xB3\xA3\xAE\xA3\xB5", -3.5},  // full-width minus, 3, point, 5
        {"\xA3\xAB\xA3\xB9", 9},                     // full-width plus
        {"\xA1\xA1"
         "8",
         8},              // a full-width space is a blank
        {"\x95\x35", 0},  // a trail byte that looks like "5" is no digit
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(to_number(c.text), c.value) << testing::PrintToString(c.text);
}

// Values are cut toward zero and clamped to the int range, including the infinity that "1e999"
// gives.
TEST(ToInteger, CutsTowardZeroAndClamps) {
    EXPECT_EQ(to_integer("3.9"), 3);
    EXPECT_EQ(to_integer("-3.9"), -3);
    EXPECT_EQ(to_integer("99999999999"), std::numeric_limits<int>::max());
    EXPECT_EQ(to_integer("-99999999999"), std::numeric_limits<int>::min());
    EXPECT_EQ(to_integer("1e999"), std::numeric_limits<int>::max());
    EXPECT_EQ(to_integer("5"), 5);
}

TEST(ToText, NumbersBooleansAndBytes) {
    EXPECT_EQ(to_text(-12), "-12");
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so integers are printed without
    // passing through one.
    EXPECT_EQ(to_text(9007199254740993LL), "9007199254740993");
    EXPECT_EQ(to_text(3.0), "3");
    EXPECT_EQ(to_text(-0.0), "0");
    EXPECT_EQ(to_text(1e20), "100000000000000000000");
    EXPECT_EQ(to_text(2.5), "2.5");
    EXPECT_EQ(to_text(0.1), "0.1");
    EXPECT_EQ(to_text(true), G("真"));
    EXPECT_EQ(to_text(false), G("假"));
    EXPECT_EQ(bytes_to_text(std::string("ab\0cd", 5)), "ab");
    EXPECT_EQ(to_hex_text(10), "A");
    EXPECT_EQ(to_hex_text(0), "0");
    EXPECT_EQ(to_hex_text(0xBEEF), "BEEF");
    // -1 prints as sixteen F digits, its 64-bit two's complement.
    EXPECT_EQ(to_hex_text(-1), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(char_from_code(65), "A");
    EXPECT_EQ(char_from_code(0), "");
    EXPECT_EQ(blank_text(3), "   ");
    EXPECT_EQ(blank_text(-1), "");
}

}  // namespace
}  // namespace tolvani
