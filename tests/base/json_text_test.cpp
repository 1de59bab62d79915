// Texts as JSON strings: no control character ever passes raw, whatever the text holds.
#include "base/json_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tolvani {
namespace {

TEST(JsonString, EscapesEveryControlCharacterAndNothingElse) {
    struct Case {
        const char* name;
        std::string text;
        std::string json;
    };
    const Case cases[] = {
        {"plain and Chinese", "网盘 a/b", "\"网盘 a/b\""},
        {"quotes and backslashes", "say \"a\\b\"", R"("say \"a\\b\"")"},
        {"CSI (ESC [)", "\x1b[2J\x1b[31mred", R"("\u001b[2J\u001b[31mred")"},
        {"OSC 52 clipboard write", "\x1b]52;c;cm0gLXJmIH4=\x07tail",
         R"("\u001b]52;c;cm0gLXJmIH4=\u0007tail")"},
        {"BEL", "ding\x07", R"("ding\u0007")"},
        {"line breaks and tab", "a\r\nb\tc", R"("a\r\nb\tc")"},
        {"zero byte", std::string("a\0b", 3), R"("a\u0000b")"},
        {"DEL", "a\x7f", R"("a\u007f")"},
        {"C1 CSI U+009B",
         "a\xC2\x9B"
         "31m",
         R"("a\u009b31m")"},
        {"C1 range ends", "\xC2\x80\xC2\x9F\xC2\xA0", "\"\\u0080\\u009f\xC2\xA0\""},  // U+00A0 is no control
        {"bytes that are no UTF-8", "a\x9B\xFF\xE4\xB8", R"("a\ufffd\ufffd\ufffd\ufffd")"},
    };
    // The case name is printed on failure, so a wrong escape points straight at its input.
    for (const Case& c : cases) EXPECT_EQ(json_string(c.text), c.json) << c.name;
}

}  // namespace
}  // namespace tolvani
