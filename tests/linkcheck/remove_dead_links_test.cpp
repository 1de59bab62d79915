// "清理无效": removing the rows marked gone from the shown list.
#include <gtest/gtest.h>

#include "tests/linkcheck/linkcheck_fixture.h"

namespace tolvani::test {
namespace {

using Texts = std::vector<Text>;

using RemoveDeadLinksTest = LinkCheckTest;

// Each case rebuilds the full list from the given states and reads back the Number column.
// Survivors keep the numbers they got when added; for example, states 1,2,2,"",2,1 leave rows 1, 4
// and 6. Only a state of exactly "2" counts as gone, so "22", " 2" and "2 " stay.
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
        // Rows that could not be checked may be alive: they stay.
        {{"?", "2", "?", "2"}, {"1", "3"}},
        {{"2", "?", "1", "?"}, {"2", "3", "4"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.states));
        // Clearing the list first keeps one case's rows out of the next.
        app.ui().delete_all_rows(ControlId::FullResultList);
        for (const Text& state : c.states) add_row(ControlId::FullResultList, "http://127.0.0.1/", state);
        remove_dead_links_now(app);
        EXPECT_EQ(column(ControlId::FullResultList, ResultColumn::Number), c.numbers_left);
    }
    // No case sends a request, because removal goes by the state column alone.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(RemoveDeadLinksTest, FilteredViewLeavesTheFullListAlone) {
    for (const char* state : {"2", "1", "2"}) add_row(ControlId::FullResultList, "a", state);
    for (const char* state : {"1", "2", "2"}) add_row(ControlId::FilteredResultList, "a", state);
    show_filtered_view();
    app.ui().set_text(ControlId::CountLabel, "label");
    // This variant works on a thread, so its results are read only after the wait succeeds.
    remove_dead_links(app);
    ASSERT_TRUE(wait_for_threads());
    // With the filtered view shown, only the filtered list loses rows; the full list and the count
    // label stay as they were.
    EXPECT_EQ(column(ControlId::FilteredResultList, ResultColumn::Number), (Texts{"1"}));
    EXPECT_EQ(column(ControlId::FullResultList, ResultColumn::LinkState), (Texts{"2", "1", "2"}));
    EXPECT_EQ(app.ui().text(ControlId::CountLabel), "label");
}

}  // namespace
}  // namespace tolvani::test
