#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/query_encoding.h"
#include "base/text_extract.h"
#include "tests/support/gbk_literal.h"

namespace tolvani {
namespace {

using test::G;

TEST(EncodeQueryKeyword, KeepSafeLetsOnlyItsRangesThrough) {
    const struct {
        std::string keyword;
        bool keep_safe;
        std::string encoded;
    } cases[] = {
        {G("网盘"), true, "%E7%BD%91%E7%9B%98"},
        {G("网盘"), false, "%E7%BD%91%E7%9B%98"},
        {"x_y", true, "x%5Fy"},
        {"x~y", true, "x%7Ey"},
        {"1+1", true, "1%2B1"},
        {"a b", true, "a%20b"},
        {"\t", true, "%09"},
        {"A-Z.9/,", true, "A-Z.9/,"},
        {"+:@[`{", true, "%2B%3A%40%5B%60%7B"},  // the neighbours of each range
        {"ab", false, "%61%62"},
        {"ab", true, "ab"},
        {"", true, ""},
        {"", false, ""},
        {std::string("a\0b", 3), true, "a"},  // the keyword ends at its first zero byte
    };
    for (const auto& c : cases)
        EXPECT_EQ(encode_query_keyword(c.keyword, c.keep_safe), c.encoded)
            << testing::PrintToString(c.keyword) << (c.keep_safe ? " keep-safe" : "");
    EXPECT_EQ(encode_query_keyword("ab"), "%61%62");  // keep-safe is off unless asked for
}

TEST(TextBetween, MarkersCaseFlagAndQuoteWord) {
    const std::string title = "<title>Hi</title>";
    const std::string quote_word = G("#引号");
    const struct {
        std::string text, left, right;
        std::optional<int> start;
        bool match_case;
        std::string between;
    } cases[] = {
        {title, "<title>", "</title>", std::nullopt, false, "Hi"},
        {title, "<TITLE>", "</TITLE>", std::nullopt, false, "Hi"},
        {title, "<TITLE>", "</TITLE>", std::nullopt, true, ""},
        {title, "<title>", "</title>", std::nullopt, true, "Hi"},
        {title, "<head>", "</title>", std::nullopt, false, ""},  // no left marker
        {title, "<title>", "</head>", std::nullopt, false, ""},  // no right marker after it
        {"</b><b>x", "<b>", "</b>", std::nullopt, false, ""},  // a right marker before the left one is no use
        {"a=\"x\"", "a=" + quote_word, quote_word, std::nullopt, false, "x"},
        {"a=\"x\"", "a=" + quote_word, "\"", std::nullopt, false, "x"},
        {"[a][b]", "[", "]", 0, false, "a"},
        {"[a][b]", "[", "]", 1, false, "a"},
        {"[a][bcd]", "[", "]", 3, false, "bcd"},  // the right marker is looked for from 3 in "bcd]"
        {"z[]ab]", "[", "]", 2, false, "]ab"},    // a right marker before position 2 is skipped
        {"charset=gbk\"><title>", "charset", "<title", std::nullopt, true, "=gbk\">"},
        {G("【网盘】资源"), G("【"), G("】"), std::nullopt, false, G("网盘")},
        {"\x95[a]", "[", "]", std::nullopt, false, ""},  // this "[" is the second byte of a character
        {"\x95["
         "[a]",
         "[", "]", std::nullopt, false, "a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text_between(c.text, c.left, c.right, c.start,
                               c.match_case ? Case::Sensitive : Case::Insensitive),
                  c.between)
            << testing::PrintToString(c.text) << " between " << c.left << " and " << c.right;
}

TEST(TextBefore, IgnoreCaseFlagAndStart) {
    const struct {
        std::string text, marker;
        std::optional<int> start;
        bool ignore_case;
        std::string before;
    } cases[] = {
        {"theme=dark; path=/", ";", std::nullopt, false, "theme=dark"},
        {"theme=dark; path=/", "#", std::nullopt, false, ""},
        {"a;b;c", ";", 3, false, "a;b"},  // the whole text before the marker found from 3
        {"a;b;c", ";", 0, false, "a"},
        {"a;b;c", ";", -4, false, "a"},
        {"abXcd", "x", std::nullopt, false, ""},
        {"abXcd", "x", std::nullopt, true, "ab"},
        {";x", ";", std::nullopt, false, ""},
        {"\x95;=1;", ";", std::nullopt, false, "\x95;=1"},  // ";" as a trail byte is not the marker
    };
    for (const auto& c : cases)
        EXPECT_EQ(text_before(c.text, c.marker, c.start, c.ignore_case ? Case::Insensitive : Case::Sensitive),
                  c.before)
            << testing::PrintToString(c.text) << " before " << c.marker;
}

ReplaceOptions options(std::optional<int> count, std::optional<int> start,
                       Case letter_case = Case::Insensitive) {
    ReplaceOptions o;
    o.count = count;
    o.start = start;
    o.letter_case = letter_case;
    return o;
}

TEST(ReplaceFive, PairsInOrderWithCaseAndCount) {
    // Cleaning a title: case is ignored by default.
    EXPECT_EQ(replace_five("<EM>abc</EM>", {{"<em>", ""}, {"</em>", ""}}), "abc");
    EXPECT_EQ(replace_five("<EM>abc</EM>", {{"<em>", ""}, {"</em>", ""}},
                           options(std::nullopt, std::nullopt, Case::Sensitive)),
              "<EM>abc</EM>");
    EXPECT_EQ(replace_five("<em>a</em>", {{"<em>", ""}, {"</em>", ""}}), "a");
    // A later pair acts on what an earlier one put in; a sixth pair is not applied.
    EXPECT_EQ(replace_five("a", {{"a", "b"}, {"b", "c"}, {"c", "d"}, {"d", "e"}, {"e", "f"}}), "f");
    EXPECT_EQ(replace_five("a", {{"a", "b"}, {"b", "c"}, {"c", "d"}, {"d", "e"}, {"e", "f"}, {"f", "g"}}),
              "f");
    EXPECT_EQ(replace_five("ab", {{"b", "a"}, {"a", "x"}}), "xx");
    // Omitted count: every occurrence; 0: none; 1: the first.
    EXPECT_EQ(replace_five("aaa", {{"a", "b"}}), "bbb");
    EXPECT_EQ(replace_five("aaa", {{"a", "b"}}, options(0, std::nullopt)), "aaa");
    EXPECT_EQ(replace_five("aaa", {{"a", "b"}, {"a", "c"}}, options(1, std::nullopt)), "bca");
    // Start: omitted and 0 mean 1.
    EXPECT_EQ(replace_five("aaa", {{"a", "b"}}, options(std::nullopt, 0)), "bbb");
    EXPECT_EQ(replace_five("aaa", {{"a", "b"}}, options(std::nullopt, 2)), "abb");
    // An empty find leaves the text alone; an empty replacement removes.
    EXPECT_EQ(replace_five("abc", {{"", "x"}, {"b", ""}}), "ac");
    EXPECT_EQ(replace_five("", {{"a", "b"}}), "");
    // "amp;" in a link, never inside a double-byte character.
    EXPECT_EQ(replace_five("a&amp;b\x95\x5C", {{"amp;", ""}, {"\\", "/"}}), "a&b\x95\x5C");
}

}  // namespace
}  // namespace tolvani
