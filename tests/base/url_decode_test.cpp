#include "base/url_decode.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/support/gbk_literal.h"

namespace tolvani {
namespace {

using test::G;

TEST(UrlDecode, EscapesAndBrokenEscapes) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"a%20b", "a b"},
        {"%41%4a%4A", "AJJ"},
        {"100%", "100"},     // "%" as the last byte ends the text
        {"ab%4", "ab"},      // and as the second-to-last
        {"%zz%41", "%zzA"},  // not two hex digits: the "%" stays
        {"%%41", "%A"},
        {"a+b", "a+b"},
        {"x%00y", "x"},          // a decoded zero byte ends the text
        {"%D5%E6", "\xD5\xE6"},  // bytes as they are without the UTF-8 step
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(url_decode(c.in, false), c.out) << c.in;
}

TEST(UrlDecode, FromUtf8GivesGbk) {
    EXPECT_EQ(url_decode("%E7%BD%91%E7%9B%98", true), G("网盘"));
    EXPECT_EQ(url_decode("a%20%E7%9B%98", true), G("a 盘"));
    EXPECT_EQ(url_decode("%E7%BD", true), "?");  // a cut UTF-8 sequence is replaced, not kept
    EXPECT_EQ(url_decode("", true), "");
}

// The decoding copies the runs between escapes whole; byte by byte gives the same.
std::string decoded_byte_by_byte(std::string_view text) {
    text = text.substr(0, std::min(text.size(), text.find('\0')));
    const auto hex = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        if (i + 2 >= text.size()) break;
        if (hex(text[i + 1]) < 0 || hex(text[i + 2]) < 0) {
            out.push_back('%');
            continue;
        }
        out.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
        i += 2;
    }
    return out.substr(0, out.find('\0'));
}

TEST(UrlDecode, SameAsByteByByteOnGeneratedTexts) {
    const std::string pieces[] = {
        "%", "%4", "%41", "%4g", "%00", "%%", "%E7%BD%91", "a", "xyz", "\xE7", std::string(1, '\0')};
    std::mt19937 random(7);
    for (int n = 0; n < 20000; ++n) {
        std::string text;
        for (int k = static_cast<int>(random() % 10); k > 0; --k)
            text += pieces[random() % std::size(pieces)];
        ASSERT_EQ(url_decode(text, false), decoded_byte_by_byte(text)) << text;
    }
}

}  // namespace
}  // namespace tolvani
