/*
 * Checks the code-page conversions against ICU and against fixed cases. GBK decoding and encoding
 * are compared over every byte pair and every BMP unit, and UTF-8 decoding over random ill-formed
 * input. Fixed cases cover invalid bytes, unmappable characters, zero bytes and empty input. The
 * GbkAgainstIcu fixture opens one ICU converter per test and resets it before each conversion, so
 * the exhaustive loops compare one short input at a time. Further tests cover the per-character
 * byte offsets multibyte_to_wide can fill, and map_gbk_to_simplified, which rewrites traditional
 * characters one by one within GBK.
 */
#include "base/codepage.h"
#include "tests/support/gbk_literal.h"

#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <memory>
#include <string>

namespace tolvani {
namespace {

TEST(CodepageTest, GbkUsesMicrosoftTable) {
    // 0x80 is the euro sign in code page 936 (GB18030 would map it differently).
    EXPECT_EQ(multibyte_to_wide("\x80", CodePage::Gbk), u"\u20AC");
    EXPECT_EQ(utf8_to_gbk("\u20AC"), "\x80");
    EXPECT_EQ(utf8_to_gbk("中文"), "\xD6\xD0\xCE\xC4");
    EXPECT_EQ(gbk_to_utf8("\xD6\xD0\xCE\xC4"), "中文");
}

TEST(CodepageTest, EveryDoubleByteGbkCharacterRoundTrips) {
    const std::string all = test::all_double_byte_gbk();
    const std::u16string wide = multibyte_to_wide(all, CodePage::Gbk);
    // Each double-byte GBK character decodes to one BMP unit, so the text halves in length; any
    // U+FFFD would mean a pair failed to decode.
    ASSERT_EQ(wide.size(), all.size() / 2);
    EXPECT_EQ(wide.find(u'\uFFFD'), std::u16string::npos);
    EXPECT_EQ(wide_to_multibyte(wide, CodePage::Gbk), all);
    EXPECT_EQ(utf8_to_gbk(gbk_to_utf8(all)), all);
}

// The fast GBK paths must agree with ICU's converter on every byte pair and every BMP unit.
class GbkAgainstIcu : public ::testing::Test {
  protected:
    void SetUp() override {
        UErrorCode status = U_ZERO_ERROR;
        conv_.reset(ucnv_open("windows-936-2000", &status));
        ASSERT_TRUE(U_SUCCESS(status));
        // With the STOP callback an unmappable unit makes ucnv_fromUChars fail, which icu_encode
        // turns into "?", the default the program's encoder uses as
        // UnmappableCharactersTakeTheDefault shows.
        ucnv_setFromUCallBack(conv_.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    }
    std::u16string icu_decode(const std::string& bytes) {
        // Eight units is room enough for what at most three input bytes can decode to.
        UChar out[8];
        UErrorCode status = U_ZERO_ERROR;
        // Resetting drops any half-read lead byte or other state from the previous call, so each
        // comparison starts from nothing.
        ucnv_reset(conv_.get());
        const int32_t n =
            ucnv_toUChars(conv_.get(), out, 8, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
        return std::u16string(reinterpret_cast<const char16_t*>(out), static_cast<std::size_t>(n));
    }
    std::string icu_encode(char16_t unit) {
        char out[8];
        UErrorCode status = U_ZERO_ERROR;
        ucnv_reset(conv_.get());
        const UChar in = unit;
        const int32_t n = ucnv_fromUChars(conv_.get(), out, 8, &in, 1, &status);
        return U_SUCCESS(status) ? std::string(out, static_cast<std::size_t>(n)) : "?";
    }
    struct Closer {
        void operator()(UConverter* c) const { ucnv_close(c); }
    };
    std::unique_ptr<UConverter, Closer> conv_;
};

TEST_F(GbkAgainstIcu, DecodingEveryBytePairAndSingleByte) {
    for (int a = 0; a < 256; ++a) {
        const std::string single(1, static_cast<char>(a));
        ASSERT_EQ(multibyte_to_wide(single, CodePage::Gbk), icu_decode(single)) << a;
        for (int b = 0; b < 256; ++b) {
            // An ASCII byte follows each pair, so the comparison also covers how decoding resumes
            // after a lead byte whose trail byte is not valid.
            const std::string pair = {static_cast<char>(a), static_cast<char>(b), 'z'};
            ASSERT_EQ(multibyte_to_wide(pair, CodePage::Gbk), icu_decode(pair)) << a << " " << b;
        }
    }
}

TEST_F(GbkAgainstIcu, EncodingEveryBmpUnit) {
    for (int u = 0; u < 0x10000; ++u) {
        // Surrogate units are skipped here; lone surrogates are checked in
        // UnmappableCharactersTakeTheDefault.
        if (u >= 0xD800 && u <= 0xDFFF) continue;
        const std::u16string unit(1, static_cast<char16_t>(u));
        ASSERT_EQ(wide_to_multibyte(unit, CodePage::Gbk), icu_encode(static_cast<char16_t>(u))) << u;
    }
}

TEST(CodepageTest, Utf8DecodingAgreesWithTheConverter) {
    // Random bytes, mostly from the multi-byte range: every kind of ill-formed sequence.
    std::string bytes;
    std::uint32_t state = 12345;
    for (int i = 0; i < 200000; ++i) {
        // A linear congruential step with a fixed seed, so the same 200000 bytes come out on every
        // run.
        state = state * 1103515245 + 12345;
        const unsigned v = state >> 16;
        // About one byte in three is ASCII and the rest lie in 0x80 to 0xFF, so lead, continuation
        // and stray bytes meet in every mix.
        bytes.push_back(static_cast<char>(v % 3 == 0 ? v % 0x80 : 0x80 + v % 0x80));
    }
    UErrorCode status = U_ZERO_ERROR;
    UConverter* conv = ucnv_open("UTF-8", &status);
    ASSERT_TRUE(U_SUCCESS(status));
    // UTF-8 never decodes to more UTF-16 units than it has bytes; the extra unit leaves room for
    // the terminator ucnv_toUChars writes when space allows.
    std::u16string expected(bytes.size() + 1, u'\0');
    const int32_t n =
        ucnv_toUChars(conv, reinterpret_cast<UChar*>(expected.data()), static_cast<int32_t>(expected.size()),
                      bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    ucnv_close(conv);
    expected.resize(static_cast<std::size_t>(n));
    EXPECT_EQ(multibyte_to_wide(bytes, CodePage::Utf8), expected);
}

TEST(CodepageTest, InvalidInputBecomesReplacementCharacter) {
    EXPECT_EQ(multibyte_to_wide("a\xFF"
                                "b",
                                CodePage::Utf8),
              u"a\uFFFDb");
    EXPECT_EQ(multibyte_to_wide("\xE4\xB8", CodePage::Utf8), u"\uFFFD");  // truncated sequence
    EXPECT_EQ(multibyte_to_wide("a\x81", CodePage::Gbk), u"a\uFFFD");     // lone lead byte at the end
    EXPECT_EQ(utf8_to_gbk("a\xFF"
                          "b"),
              "a?b");
}

TEST(CodepageTest, ZeroBytesAreConverted) {
    const std::string text("a\0b", 3);
    EXPECT_EQ(multibyte_to_wide(text, CodePage::Gbk), std::u16string(u"a\0b", 3));
    EXPECT_EQ(wide_to_multibyte(std::u16string(u"a\0b", 3), CodePage::Gbk), text);
    std::string ascii;
    for (int c = 0; c < 0x80; ++c) ascii += static_cast<char>(c);
    EXPECT_EQ(utf8_to_gbk(ascii), ascii);
    EXPECT_EQ(gbk_to_utf8(ascii), ascii);
}

TEST(CodepageTest, UnmappableCharactersTakeTheDefault) {
    const std::u16string wide = u"a\u0E01\U0001F600b";  // Thai and an emoji are not in GBK
    EXPECT_EQ(wide_to_multibyte(wide, CodePage::Gbk), "a??b");
    EXPECT_EQ(wide_to_multibyte(wide, CodePage::Gbk, "#"), "a##b");
    // An empty default writes a zero byte per unmappable character, and the emoji, a surrogate
    // pair, still counts as one character.
    EXPECT_EQ(wide_to_multibyte(wide, CodePage::Gbk, ""), std::string("a\0\0b", 4));
    // A lone surrogate, in the middle and at the end.
    EXPECT_EQ(
        wide_to_multibyte(std::u16string(u"a") + char16_t(0xDC00) + u"b" + char16_t(0xD800), CodePage::Gbk),
        "a?b?");
}

TEST(CodepageTest, OffsetsPointAtEachCharactersFirstByte) {
    std::vector<std::int32_t> offsets;
    const std::u16string wide = multibyte_to_wide(
        "a\xD6\xD0\x81\x30"
        "b\x81",
        CodePage::Gbk, offsets);
    // Trace: a at 0; D6 D0 at 1 gives U+4E2D; 81 at 3 cannot pair with 30, so it becomes U+FFFD
    // and 30 decodes alone at 4; b at 5; the lone 81 at 6 becomes U+FFFD.
    EXPECT_EQ(wide, u"a\u4E2D\uFFFD0b\uFFFD");
    EXPECT_EQ(offsets, (std::vector<std::int32_t>{0, 1, 3, 4, 5, 6}));

    const std::string long_text(100000, 'x');
    // The vector is reused: a size of exactly 100001 shows earlier contents are replaced, and the
    // three-byte character's offset is 100000, its first byte.
    multibyte_to_wide(long_text + "\xE4\xB8\xAD", CodePage::Utf8, offsets);
    ASSERT_EQ(offsets.size(), 100001u);
    EXPECT_EQ(offsets.back(), 100000);
}

TEST(CodepageTest, EmptyInputs) {
    EXPECT_EQ(multibyte_to_wide("", CodePage::Big5), u"");
    EXPECT_EQ(wide_to_multibyte(u"", CodePage::Gbk), "");
    EXPECT_EQ(map_gbk_to_simplified(""), std::optional<std::string>(""));
}

TEST(CodepageTest, SimplifiedMappingGoesCharacterByCharacter) {
    // 乾坤 stays a phrase in the phrase dictionaries; the character mapping turns 乾 into 干.
    const std::string traditional = utf8_to_gbk("繁體中文測試 乾坤 甚麼 abc");
    const std::optional<std::string> mapped = map_gbk_to_simplified(traditional);
    ASSERT_TRUE(mapped);
    EXPECT_EQ(*mapped, utf8_to_gbk("繁体中文测试 干坤 甚么 abc"));
    // The mapping keeps the byte length here, character for character.
    EXPECT_EQ(mapped->size(), traditional.size());
    // A lone lead byte at the end is left alone.
    EXPECT_EQ(map_gbk_to_simplified(utf8_to_gbk("體") + "\x81"), utf8_to_gbk("体") + "\x81");
}

}  // namespace
}  // namespace tolvani
