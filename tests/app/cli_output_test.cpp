// A field of tolvani-cli's tab-separated output: whatever a title or link holds, the
// columns stay whole and no terminal sees a control character.
#include "app/cli/cli_output.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

#include "app/cli/cli_commands.h"
#include "base/codepage.h"
#include "tests/support/search_host.h"
#include "tools/standin/standin_engine.h"

namespace tolvani::cli {
namespace {

struct FieldCase {
    const char* name;
    std::string text;  // UTF-8
    std::string field;
};

const FieldCase kFieldCases[] = {
    {"plain and Chinese", "网盘 资源", "网盘 资源"},
    {"tab and line breaks become blanks", "a\tb\r\nc", "a b  c"},
    {"CSI (ESC [)", "\x1b[2J\x1b[31mred", "\\x1b[2J\\x1b[31mred"},
    {"OSC 52 clipboard write", "\x1b]52;c;cm0gLXJmIH4=\x07", "\\x1b]52;c;cm0gLXJmIH4=\\x07"},
    {"BEL", "ding\x07", "ding\\x07"},
    {"DEL", "a\x7f", "a\\x7f"},
    {"C1 CSI U+009B",
     "a\xC2\x9B"
     "31m",
     "a\\x9b31m"},
    {"U+00A0 is no control",
     "a\xC2\xA0"
     "b",
     "a\xC2\xA0"
     "b"},
};

TEST(TsvField, ControlCharactersAreWrittenAsHexEscapes) {
    for (const FieldCase& c : kFieldCases) EXPECT_EQ(tsv_field(c.text), c.field) << c.name;
    // A byte that is no UTF-8 (a link given on the command line) goes the same way.
    EXPECT_EQ(tsv_field("a\x9B\xFF"
                        "b"),
              "a\\x9b\\xffb");
}

TEST(TsvField, AGbkFieldIsConvertedThenEscapedBehindWhatIsThere) {
    for (const FieldCase& c : kFieldCases) {
        // C1 characters have no GBK form: they cannot come from a GBK cell.
        const std::string gbk = utf8_to_gbk(c.text);
        if (gbk_to_utf8(gbk) != c.text) continue;
        std::string out = "1\t";
        append_tsv_field(out, gbk);
        EXPECT_EQ(out, "1\t" + c.field) << c.name;
    }
}

// The raw control bytes a terminal could obey: C0 but the line end, DEL, and C1 in UTF-8.
bool holds_raw_control(std::string_view line) {
    for (std::size_t k = 0; k < line.size(); ++k) {
        const auto c = static_cast<unsigned char>(line[k]);
        if ((c < 0x20 && c != '\t') || c == 0x7f) return true;
        if (c == 0xC2 && k + 1 < line.size() && static_cast<unsigned char>(line[k + 1]) <= 0x9F &&
            static_cast<unsigned char>(line[k + 1]) >= 0x80)
            return true;
    }
    return false;
}

// Titles and links of a hostile result page through the whole search, in both forms.
TEST(TsvField, AHostileResultPageReachesNoTerminalRaw) {
    std::string blocks;
    for (const FieldCase& c : kFieldCases)
        blocks += "<a sogou_preview_title=\"" + c.text + "\" sogou_preview_link=\"http://h/" + c.text +
                  "\">x</a>\n";
    standin::Config config;
    config.override_page = [&](const standin::Query&) -> std::optional<std::string> {
        return "<html><head><meta charset=\"utf-8\"><title>k - 搜狗搜索</title></head><body>" + blocks +
               "</body></html>";
    };
    standin::Engine engine(config);
    const int port = engine.start();
    ASSERT_GT(port, 0);
    test::SearchHostOverride host(port);
    for (const char* format : {"tsv", "json"}) {
        SCOPED_TRACE(format);
        std::ostringstream out, err;
        EXPECT_EQ(run_search(parse_options({"search", "k", "--pages", "1", "--format", format}), out, err),
                  0);
        std::istringstream lines(out.str());
        int count = 0;
        for (std::string line; std::getline(lines, line); ++count)
            EXPECT_FALSE(holds_raw_control(line)) << line;
        EXPECT_GE(count, 7);
        EXPECT_NE(out.str().find(std::string(format) == "tsv" ? "\\x1b]52;c;" : "\\u001b]52;c;"),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace tolvani::cli
