/*
 * Checks three groups of conversions: those that stop at the first zero byte, the buffer-level
 * ones whose UTF-16 output keeps a terminator, and big5_to_simplified_gbk. big5_to_simplified_gbk
 * decodes Big5, maps it to simplified characters one by one and ends at the first character GBK
 * cannot hold. Expected GBK bytes are built with G from UTF-8 literals.
 */
#include "base/encoding.h"

#include <gtest/gtest.h>

#include <string>

#include "base/codepage.h"
#include "tests/support/gbk_literal.h"

namespace tolvani {
namespace {

using test::all_double_byte_gbk;
using test::G;

TEST(EncodingTest, GbkUtf8RoundTripOverEveryDoubleByteCharacter) {
    const std::string all = all_double_byte_gbk();
    const Text utf8_text = gbk_to_utf8_until_zero(all);
    // No zero byte in the UTF-8 output means no character in the table decoded to one and cut the
    // round trip short.
    EXPECT_EQ(utf8_text.find('\0'), std::string::npos);
    EXPECT_EQ(utf8_to_gbk_until_zero(utf8_text), all);
}

struct Case {
    const char* name;
    std::string input;
    std::string expected;
};

TEST(EncodingTest, Utf8ToGbkCases) {
    const Case cases[] = {
        {"empty", "", ""},
        {"ascii", "abc <em>x</em>", "abc <em>x</em>"},
        {"chinese", "网盘资源", G("网盘资源")},
        {"euro", "\u20AC", "\x80"},
        {"invalid byte",
         "a\xFF"
         "b",
         "a?b"},
        {"truncated sequence at the end", "a\xE4\xB8", "a?"},
        {"overlong slash", "\xC0\xAF", "??"},
        {"not in gbk", "a\u0E01\U0001F600b", "a??b"},
        {"ends at zero byte", std::string("ab\0cd", 5), "ab"},
    };
    for (const Case& c : cases) EXPECT_EQ(utf8_to_gbk_until_zero(c.input), c.expected) << c.name;
}

TEST(EncodingTest, GbkToUtf8Cases) {
    const Case cases[] = {
        {"empty", "", ""},
        {"chinese", G("网盘"), "网盘"},
        {"euro", "\x80", "\u20AC"},
        {"lone lead byte at the end", "a\x81", "a\uFFFD"},
        {"ends at zero byte", std::string("\xD6\xD0\0\xCE\xC4", 5), "中"},
    };
    for (const Case& c : cases) EXPECT_EQ(gbk_to_utf8_until_zero(c.input), c.expected) << c.name;
}

TEST(EncodingTest, ConversionBuffersHoldTheTerminator) {
    // Empty input still gives the terminator as its only unit.
    EXPECT_EQ(multibyte_to_utf16("", 936), std::u16string(1, u'\0'));
    // Conversion stops at the inner zero byte: "a" and the terminator come back, b is dropped.
    EXPECT_EQ(multibyte_to_utf16(std::string("a\0b", 3), 65001), std::u16string(u"a\0", 2));
    // This direction drops the terminator: the input stops at its zero unit and only the first
    // character's two bytes come back.
    EXPECT_EQ(utf16_to_multibyte(std::u16string(u"\u4E2D\0x", 3), 936), "\xD6\xD0");
    EXPECT_EQ(utf16_to_multibyte(u"a", 12345), "");  // a code page this program never uses
}

std::string big5(std::u16string_view text) { return wide_to_multibyte(text, CodePage::Big5); }

TEST(EncodingTest, Big5BecomesSimplifiedGbk) {
    EXPECT_EQ(big5_to_simplified_gbk(big5(u"繁體中文測試")), G("繁体中文测试"));
    // Character by character: no phrase is rewritten as a whole.
    EXPECT_EQ(big5_to_simplified_gbk(big5(u"乾坤 甚麼 <title>abc</title>")),
              G("干坤 甚么 <title>abc</title>"));
    EXPECT_EQ(big5_to_simplified_gbk(""), "");
}

TEST(EncodingTest, Big5TextEndsAtFirstCharacterGbkCannotHold) {
    const std::string outside = "\xA1\x45";  // U+2027 hyphenation point: in Big5, not in GBK
    ASSERT_EQ(wide_to_multibyte(u"\u2027", CodePage::Gbk), "?");
    // The conversion keeps 測試, stops at the hyphenation point and drops 中文 after it.
    EXPECT_EQ(big5_to_simplified_gbk(big5(u"測試") + outside + big5(u"中文")), G("测试"));
    // A lone lead byte decodes to U+FFFD, which GBK cannot hold either.
    EXPECT_EQ(big5_to_simplified_gbk(big5(u"測") + "\x81"), G("测"));
    EXPECT_EQ(big5_to_simplified_gbk(std::string("ab\0cd", 5)), "ab");
}

}  // namespace
}  // namespace tolvani
