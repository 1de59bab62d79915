#include "base/url_decode.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tolvani
