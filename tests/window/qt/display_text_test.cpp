// What the window shows of a hostile title: every control character as the replacement
// symbol, in the text helper and in the result list's cells.
#include "window/qt/display_text.h"

#include <gtest/gtest.h>

#include <string>

#include "base/codepage.h"
#include "tests/window/qt/control_mirror_fixture.h"

namespace tolvani {
namespace {

struct ShownCase {
    const char* name;
    std::string utf8;
    const char16_t* shown;
};

const ShownCase kShownCases[] = {
    {"plain and Chinese", "网盘 资源", u"网盘 资源"},
    {"CSI (ESC [)", "\x1b[2Jred", u"\uFFFD[2Jred"},
    {"OSC 52 clipboard write", "\x1b]52;c;cm0=\x07!", u"\uFFFD]52;c;cm0=\uFFFD!"},
    {"BEL", "ding\x07", u"ding\uFFFD"},
    {"DEL", "a\x7f", u"a\uFFFD"},
    {"tab and line breaks", "a\tb\r\nc", u"a\uFFFDb\uFFFD\uFFFDc"},
    {"C1 CSI U+009B",
     "a\xC2\x9B"
     "31m",
     u"a\uFFFD31m"},
    {"U+00A0 is no control", "a\xC2\xA0", u"a\u00A0"},
};

TEST(DisplayText, ControlCharactersShowAsTheReplacementSymbol) {
    for (const ShownCase& c : kShownCases)
        EXPECT_EQ(display_text(c.utf8), QString::fromUtf16(c.shown)) << c.name;
}

using ResultCellTest = ControlMirrorTest;

// A cell holds GBK, where C1 characters cannot stand; every other class reaches the model.
TEST_F(ResultCellTest, ATitlesControlCharactersNeverReachTheView) {
    std::vector<QString> expected;
    std::vector<Text> stored;
    for (const ShownCase& c : kShownCases) {
        const Text gbk = utf8_to_gbk(c.utf8);
        if (gbk_to_utf8(gbk) != c.utf8) continue;
        const int row = ui.insert_row(kList);
        ui.set_cell_text(kList, row, ResultColumn::Title, gbk);
        ui.set_cell_text(kList, row, ResultColumn::Link, "http://h/" + gbk);
        expected.push_back(QString::fromUtf16(c.shown));
        stored.push_back(gbk);
    }
    mirror.sync_now();
    ASSERT_EQ(model()->rowCount(), static_cast<int>(expected.size()));
    for (int r = 0; r < model()->rowCount(); ++r) {
        EXPECT_EQ(model()->index(r, 1).data().toString(), expected[r]) << r;
        EXPECT_EQ(model()->index(r, 1).data(Qt::ToolTipRole).toString(), expected[r]) << r;
        EXPECT_EQ(model()->index(r, 2).data().toString(), "http://h/" + expected[r]) << r;
        // The store keeps the text as it came: only what is shown is cleaned.
        EXPECT_EQ(model()->cell(r, ResultColumn::Title), stored[r]) << r;
    }
}

}  // namespace
}  // namespace tolvani
