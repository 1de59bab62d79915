// "清理无效": removing the rows marked gone from the shown list.
#include <gtest/gtest.h>

#include "tests/linkcheck/linkcheck_fixture.h"

namespace tolvani::test {
namespace {

using C = ControlId;
using Texts = std::vector<Text>;

using RemoveDeadLinksTest = LinkCheckTest;

TEST_F(RemoveDeadLinksTest, RemovesEveryGoneRowAndKeepsTheOthersNumbers) {
    struct Case {
        Texts states;
        Texts numbers_left;
    };
    const Case cases[] = {
        {{"2", "2", "1", "2"}, {"3"}},
        {{"", "1", ""}, {"1", "2", "3"}},
        {{"2", "2", "2"}, {}},
        {{"1", "2", "2", "", "2", "1"}, {"1", "4", "6"}},
        {{"22", " 2", "2 "}, {"1", "2", "3"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.states));
        app.ui.delete_all_rows(C::超级列表框1);
        for (const Text& state : c.states) add_row(C::超级列表框1, "http://127.0.0.1/", state);
        remove_dead_links_now(app);
        EXPECT_EQ(column(C::超级列表框1, 0), c.numbers_left);
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(RemoveDeadLinksTest, FilteredViewLeavesTheFullListAlone) {
    for (const char* state : {"2", "1", "2"}) add_row(C::超级列表框1, "a", state);
    for (const char* state : {"1", "2", "2"}) add_row(C::超级列表框2, "a", state);
    show_filtered_view();
    app.ui.set_text(C::标签2, "label");
    remove_dead_links(app);
    ASSERT_TRUE(wait_for_threads());
    EXPECT_EQ(column(C::超级列表框2, 0), (Texts{"1"}));
    EXPECT_EQ(column(C::超级列表框1, 3), (Texts{"2", "1", "2"}));
    EXPECT_EQ(app.ui.text(C::标签2), "label");
}

}  // namespace
}  // namespace tolvani::test
