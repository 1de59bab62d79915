// Title and link cleaning of the page reader, on their own.
#include "search/result_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "base/text_extract.h"
#include "tests/support/gbk_literal.h"

namespace tolvani {
namespace {

using test::G;

struct Case {
    std::string in;
    std::string out;
};

TEST(ResultPageCleaning, HighlightMarksGoWhateverTheirCase) {
    const Case cases[] = {
        {"<em>a</em>b", "ab"},
        {"<EM>a</Em> <eM>b</EM>", "a b"},
        {"<!--RED_BEG-->x<!--Red_End-->", "x"},
        {"<em", "<em"},
        {"<b>a</b>", "<b>a</b>"},
        // One pass per mark, in order: a mark that appears once an earlier one is gone is
        // taken by a later pass, never by an earlier one.
        {"<<em>/em>", ""},
        {"<!--red_<em>end-->", ""},
        {"<e</em>m>", "<em>"},
        {G("网<em>盘</em>资源"), G("网盘资源")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(strip_highlight_marks(c.in), c.out);
    }
}

// The marks go as four passes of replace_five would take them out, one mark after the
// other, on titles full of marks, pieces of marks, GBK characters and stray bytes.
TEST(ResultPageCleaning, HighlightMarksGoAsFourPassesWouldTakeThem) {
    const auto four_passes = [](std::string_view title) {
        return replace_five(title,
                            {{"<em>", ""}, {"</em>", ""}, {"<!--red_end-->", ""}, {"<!--red_beg-->", ""}});
    };
    const std::string pieces[] = {"<em>",
                                  "</em>",
                                  "<EM>",
                                  "</Em>",
                                  "<!--red_end-->",
                                  "<!--RED_BEG-->",
                                  "<",
                                  "</",
                                  "<e",
                                  "m>",
                                  "em>",
                                  "<!--red_",
                                  "end-->",
                                  "beg-->",
                                  "<!--",
                                  "a",
                                  G("网"),
                                  G("盘"),
                                  "\x81",
                                  "\xFE",
                                  "\xD6",
                                  std::string(1, '\0'),
                                  " "};
    std::mt19937 random(5);
    int changed = 0;
    for (int n = 0; n < 20000; ++n) {
        std::string title;
        for (int k = static_cast<int>(random() % 12); k > 0; --k)
            title += pieces[random() % std::size(pieces)];
        const std::string expected = four_passes(title);
        ASSERT_EQ(strip_highlight_marks(title), expected) << title;
        changed += expected != title ? 1 : 0;
    }
    EXPECT_GT(changed, 10000);
}

TEST(ResultPageCleaning, EveryAmpGoesWhateverItsCase) {
    const Case cases[] = {
        {"http://h/?a=1&amp;b=2", "http://h/?a=1&b=2"},
        {"http://h/?a=1&AMP;b=2&Amp;c=3", "http://h/?a=1&b=2&c=3"},
        {"&amp;amp;", "&"},
        {"ampamp;;", "amp;"},  // what is left after a removal is not looked at again
        {"x&amp", "x&amp"},
        {"http://h/?a=1&b=2", "http://h/?a=1&b=2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(unescape_ampersands(c.in), c.out);
    }
}

// Links of ASCII alone take a shorter way than the others: both give what one replace_five
// pass gives, on links full of pieces of "amp;", GBK characters (whose second byte can be
// a letter) and stray bytes.
TEST(ResultPageCleaning, AmpersandsGoAsOneReplacePassWouldTakeThem) {
    const std::string lead_then_letter = std::string("\x81") + "a";
    const std::string pieces[] = {"amp;",
                                  "AmP;",
                                  "amp",
                                  "a",
                                  "m",
                                  "p",
                                  ";",
                                  "&",
                                  "mp;",
                                  "http://h/?x=1",
                                  G("网"),
                                  "\x81",
                                  lead_then_letter,
                                  "\xFE",
                                  std::string(1, '\0'),
                                  "="};
    std::mt19937 random(7);
    int changed = 0;
    int ascii = 0;
    for (int n = 0; n < 20000; ++n) {
        std::string link;
        for (int k = static_cast<int>(random() % 10); k > 0; --k)
            link += pieces[random() % std::size(pieces)];
        const std::string expected = replace_five(link, {{"amp;", ""}});
        ASSERT_EQ(unescape_ampersands(link), expected) << link;
        changed += expected != link ? 1 : 0;
        ascii += std::all_of(link.begin(), link.end(),
                             [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    }
    EXPECT_GT(changed, 5000);
    EXPECT_GT(ascii, 5000);
}

}  // namespace
}  // namespace tolvani

namespace tolvani {
namespace {

// What a title keeps of characters GBK cannot hold, as the README and the manual say:
// invisible formatting characters go, every other one becomes "?".
TEST(ResultPageTitles, CharactersOutsideGbkAreDroppedWhenInvisibleElseQuestionMarks) {
    const Case cases[] = {
        {"a\u200Bb", "ab"},                        // zero-width space
        {"\uFEFFab", "ab"},                        // byte-order mark
        {"so\u00ADft", "soft"},                    // soft hyphen
        {"x\u200Dy\uFE0F", "xy"},                  // zero-width joiner, variation selector
        {"a\U0001F600b", "a?b"},                   // beyond the BMP
        {"\uD55C\uAE00 ok", "?? ok"},              // Hangul: visible, not in GBK
        {"网盘 \u00E9", G("网盘 ") + "\xA8\xA6"},  // é is in GBK
    };
    ResultPageReader reader;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        const std::string page = "<a sogou_preview_title=\"" + c.in + "\" sogou_preview_link=\"http://h/1\">";
        const std::vector<FoundResult> found = reader.read(page);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].title, c.out);
    }
}

// Links of every shape keep their form through the reader: only "amp;" goes, and a link
// with a share id and a user id becomes the one canonical share link, whatever its host,
// port or user information said.
TEST(ResultPageLinks, EveryShapeOfLinkIsKeptButForItsAmpersands) {
    const std::string long_link = "http://host/s/" + std::string(10'000, 'k');
    const Case cases[] = {
        {"http://host:8443/s/x", "http://host:8443/s/x"},
        {"http://user@host/s/x", "http://user@host/s/x"},
        {"http://[::1]:8080/s/x?a=1&amp;b=2", "http://[::1]:8080/s/x?a=1&b=2"},
        {"http://%68ost/s/x", "http://%68ost/s/x"},
        {"http://host/a b", "http://host/a b"},
        {long_link, long_link},
        {"", ""},
        {"https://user@pan.baidu.com:8443/share/link?shareid=123&amp;uk=456",
         "http://pan.baidu.com/share/link?uk=456&shareid=123"},
    };
    ResultPageReader reader;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.substr(0, 80));
        const std::string page = "<a sogou_preview_title=\"t\" sogou_preview_link=\"" + c.in + "\">";
        const std::vector<FoundResult> found = reader.read(page);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].link, c.out);
    }
}

}  // namespace
}  // namespace tolvani
