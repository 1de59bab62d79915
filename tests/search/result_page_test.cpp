// Title and link cleaning of the page reader, on their own.
#include "search/result_page.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tolvani
