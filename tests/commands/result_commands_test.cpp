/*
 * Tests the result commands against the App's UI state and a recording desktop, with no window.
 * Each fixture fills the full list through ResultsTest's add_row or append_row, then runs a
 * command function on app.ui(). Each test checks one or more of: the filtered list's rows, which
 * list shown_list reports, the count label, and the clipboard entries, opened URLs and message
 * boxes the desktop recorded. A row is selected by calling take_changes and then
 * set_selection_from_view, as a click in the window would.
 */
#include "commands/result_commands.h"
#include "window/result_lists.h"

#include <gmock/gmock.h>

#include "tests/commands/results_fixture.h"

namespace tolvani::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The second row has an empty title, and the empty filter leaves it out, so the filtered list has
// three rows while the full list has four. The first and third rows carry link states "1" and "2",
// which the filtered copies do not keep.
class ResultCommandsTest : public ResultsTest {
  protected:
    ResultCommandsTest() {
        add_row(ControlId::FullResultList, G("电影 合集"), "https://pan.baidu.com/s/1", "1");
        add_row(ControlId::FullResultList, "", "https://pan.baidu.com/s/empty");
        add_row(ControlId::FullResultList, G("abc 电影"), "https://pan.baidu.com/s/2", "2");
        add_row(ControlId::FullResultList, G("音乐"), "https://pan.baidu.com/s/3");
    }

    // Puts the text in the box as if the user had typed it, then runs the filter the way the
    // filter button does.
    void filter(std::string_view text) {
        app.ui().set_text_from_view(ControlId::FilterBox, text);
        filter_results(app.ui());
    }

    std::vector<ResultRow> filtered() const { return app.ui().rows(ControlId::FilteredResultList); }
    Text label() const { return app.ui().text(ControlId::CountLabel); }
};

// Copied rows are renumbered 1 to 3 in their new order, so the third full-list row becomes "2".
// Their state columns start empty, while the full list's own state cells stay as they were.
TEST_F(ResultCommandsTest, EmptyFilterCopiesEveryTitledRowAndShowsTheFilteredView) {
    filter("");
    EXPECT_THAT(filtered(), ElementsAre(ResultRow{"1", G("电影 合集"), "https://pan.baidu.com/s/1", "", ""},
                                        ResultRow{"2", G("abc 电影"), "https://pan.baidu.com/s/2", "", ""},
                                        ResultRow{"3", G("音乐"), "https://pan.baidu.com/s/3", "", ""}));
    EXPECT_EQ(shown_list(app.ui()), ControlId::FilteredResultList);
    EXPECT_FALSE(app.ui().visible(ControlId::FullResultList));
    EXPECT_EQ(label(), G("结果：3"));
    // The full list keeps its own link states.
    EXPECT_EQ(app.ui().cell_text(ControlId::FullResultList, 0, ResultColumn::LinkState), "1");
}

TEST_F(ResultCommandsTest, MatchingIsCaseSensitiveAndByWholeGbkCharacters) {
    // "ABC" does not match "abc 电影", so no row matches. A run with no match from the full view
    // leaves the full list shown.
    filter("ABC");
    EXPECT_THAT(filtered(), IsEmpty());
    EXPECT_EQ(shown_list(app.ui()), ControlId::FullResultList);

    filter(G("电影"));
    EXPECT_THAT(filtered(), ElementsAre(ResultRow{"1", G("电影 合集"), "https://pan.baidu.com/s/1", "", ""},
                                        ResultRow{"2", G("abc 电影"), "https://pan.baidu.com/s/2", "", ""}));
    EXPECT_EQ(label(), G("结果：2"));
}

TEST_F(ResultCommandsTest, NoMatchFromTheFullViewChangesNothingVisible) {
    // The label is set beforehand so the test can tell that a run with no match does not touch it.
    app.ui().set_text(ControlId::CountLabel, G("资源数：4"));
    filter("zzz");
    EXPECT_THAT(filtered(), IsEmpty());
    EXPECT_EQ(shown_list(app.ui()), ControlId::FullResultList);
    EXPECT_TRUE(app.ui().visible(ControlId::FullResultList));
    EXPECT_FALSE(app.ui().visible(ControlId::FilteredResultList));
    EXPECT_EQ(label(), G("资源数：4"));
}

TEST_F(ResultCommandsTest, NoMatchFromTheFilteredViewEmptiesItButKeepsItShownAndTheOldCount) {
    // The first run switches to the filtered view with two rows and the label "结果：2". The second
    // run finds nothing, empties the list, and leaves both the view and that label unchanged.
    filter(G("电影"));
    filter("zzz");
    EXPECT_THAT(filtered(), IsEmpty());
    EXPECT_EQ(shown_list(app.ui()), ControlId::FilteredResultList);
    EXPECT_EQ(label(), G("结果：2"));
}

TEST_F(ResultCommandsTest, EachRunReplacesTheRowsAndRenumbersFromOne) {
    // The 音乐 row was fourth in the full list but gets number "1", because each run replaces the
    // filtered rows and numbers them from one.
    filter(G("电影"));
    filter(G("音乐"));
    EXPECT_THAT(filtered(), ElementsAre(ResultRow{"1", G("音乐"), "https://pan.baidu.com/s/3", "", ""}));
    EXPECT_EQ(label(), G("结果：1"));
}

TEST_F(ResultCommandsTest, EmptyingTheFilterBoxReturnsToTheFullList) {
    filter(G("电影"));
    app.ui().set_text_from_view(ControlId::FilterBox, "x");
    // show_full_list does nothing while the box has text. It switches back only once the box is
    // empty, and then the label shows the full list's count (4).
    show_full_list(app.ui());  // a non-empty text does not filter
    EXPECT_EQ(shown_list(app.ui()), ControlId::FilteredResultList);
    EXPECT_EQ(filtered().size(), 2u);

    app.ui().set_text_from_view(ControlId::FilterBox, "");
    show_full_list(app.ui());
    EXPECT_TRUE(app.ui().visible(ControlId::FullResultList));
    EXPECT_FALSE(app.ui().visible(ControlId::FilteredResultList));
    EXPECT_EQ(label(), G("资源数：4"));
    EXPECT_EQ(filtered().size(), 2u);  // kept until the next filter run
}

TEST_F(ResultCommandsTest, CopyAndOpenUseTheSelectedRowOfTheShownList) {
    app.ui().take_changes();  // the window shows the rows the user clicks
    // Row 2 of the full list is "abc 电影". The two copies and the open all use it, because the full
    // list is the one shown.
    app.ui().set_selection_from_view(ControlId::FullResultList, 2);
    copy_current_title(app.ui());
    copy_current_link(app.ui());
    open_current_link(app.ui(), shown_list(app.ui()));

    filter(G("音乐"));
    app.ui().take_changes();  // the window shows the rows the user clicks
    app.ui().set_selection_from_view(ControlId::FilteredResultList, 0);
    copy_current_title(app.ui());
    copy_current_link(app.ui());
    open_current_link(app.ui(), shown_list(app.ui()));
    // Even in the filtered view, naming the full list opens that list's selected row (row 2), so
    // /s/2 is opened a second time. Only the copies show a message box: four copies give four
    // boxes, and the three opens give none.
    open_current_link(app.ui(), ControlId::FullResultList);  // a double-click on the hidden list's row

    EXPECT_THAT(desktop.clipboard(), ElementsAre(G("abc 电影"), "https://pan.baidu.com/s/2", G("音乐"),
                                                 "https://pan.baidu.com/s/3"));
    EXPECT_THAT(desktop.opened_urls(), ElementsAre("https://pan.baidu.com/s/2", "https://pan.baidu.com/s/3",
                                                   "https://pan.baidu.com/s/2"));
    ASSERT_EQ(desktop.messages().size(), 4u);
    for (const auto& m : desktop.messages()) {
        EXPECT_EQ(m.text, G("复制成功！"));
        EXPECT_EQ(m.caption, G("信息："));
    }
}

TEST_F(ResultCommandsTest, WithoutASelectionCopyGivesEmptyTextAndOpenOpensNothing) {
    // Runs the same calls in both views. With nothing selected, each copy still writes an empty
    // string and shows a box, which gives four entries. No open, on either list, hands anything to
    // the desktop.
    for (bool filtered_view : {false, true}) {
        if (filtered_view) filter("");
        copy_current_title(app.ui());
        copy_current_link(app.ui());
        open_current_link(app.ui(), shown_list(app.ui()));
        open_current_link(app.ui(), ControlId::FullResultList);
        open_current_link(app.ui(), ControlId::FilteredResultList);
    }
    EXPECT_THAT(desktop.clipboard(), ElementsAre("", "", "", ""));
    EXPECT_EQ(desktop.messages().size(), 4u);
    EXPECT_THAT(desktop.opened_urls(), IsEmpty());
}

TEST_F(ResultCommandsTest, OnlyWebLinksAreHandedToTheBrowser) {
    add_row(ControlId::FullResultList, "a", "file:///etc/passwd");
    add_row(ControlId::FullResultList, "b", "/usr/bin/xterm");
    add_row(ControlId::FullResultList, "c", "HTTP://Example.COM/x");
    // Rows 4 to 6 are the three just added after the fixture's four. Of these, only the HTTP link
    // reaches the browser, and its upper-case scheme still counts as web. The file URL and the
    // plain path are not opened.
    for (int row : {4, 5, 6}) {
        app.ui().take_changes();  // the window shows the rows the user clicks
        app.ui().set_selection_from_view(ControlId::FullResultList, row);
        open_current_link(app.ui(), ControlId::FullResultList);
    }
    EXPECT_THAT(desktop.opened_urls(), ElementsAre("HTTP://Example.COM/x"));
}

TEST_F(ResultCommandsTest, MenuAndAbout) {
    show_result_menu(app.ui());
    // Showing the result menu counts as one popup on the recording desktop.
    EXPECT_EQ(desktop.popup_count(), 1);

    // The site opens only once the box has been closed.
    std::size_t urls_while_box_open = 99;
    // The hook runs while the About box is up and records how many URLs had been opened by then.
    // The starting value of 99 makes the check below fail if the hook never ran.
    desktop.on_message_box = [&](const RecordingDesktop::Message&) {
        urls_while_box_open = desktop.opened_urls().size();
    };
    show_about(app.ui(), "/usr/share/doc/tolvani/about.html");
    ASSERT_EQ(desktop.messages().size(), 1u);
    EXPECT_EQ(desktop.messages()[0].text, G("Tolvani资源专属下载"));
    EXPECT_EQ(desktop.messages()[0].caption, G("关于"));
    EXPECT_EQ(urls_while_box_open, 0u);
    EXPECT_THAT(desktop.opened_urls(), ElementsAre(Text("/usr/share/doc/tolvani/about.html")));

    // Without the page nothing is opened.
    show_about(app.ui(), {});
    // An empty page path opens nothing, so the count stays at the one URL opened by the first
    // call.
    EXPECT_EQ(desktop.opened_urls().size(), 1u);
}

// Rows as a search lists them: each with its code, sources and finds.
class FoundRowsTest : public ResultsTest {
  protected:
    // Five rows with codes and sources, where several sources are joined by 、. Row 3 already
    // carries state "1" and a pwd in its link. Row 5 has no code.
    FoundRowsTest() {
        add({"1", G("电影 提取码：ab12"), "https://pan.baidu.com/s/1a", "", "", "ab12", G("百度网盘"), "2",
             G("百度网盘 第1页、百度网盘 第2页"), ""});
        add({"2", G("音乐"), "http://pan.baidu.com/share/link?uk=1&shareid=2#x", "", "", "cd34",
             G("百度网盘、华为网盘"), "2", "", ""});
        add({"3", G("文档"), "https://pan.baidu.com/s/1c?pwd=zz99", "1", "", "zz99", G("华为网盘"), "1", "",
             ""});
        add({"4", G("图片"), "https://vdisk.example/s/4", "", "", "ef56", "vdisk.example", "1", "", ""});
        add({"5", G("无码"), "https://pan.baidu.com/s/5", "", "", "", G("百度网盘"), "1", "", ""});
        app.ui().take_changes();  // the window shows the rows the user clicks
    }
    void add(ResultRow row) { app.ui().append_row(ControlId::FullResultList, std::move(row)); }
    // Selects on whichever list is shown at the moment, so the same helper works before and after
    // a filter.
    void select(int row) {
        app.ui().take_changes();
        app.ui().set_selection_from_view(shown_list(app.ui()), row);
    }
};

TEST_F(FoundRowsTest, CopyGivesLinkAndCodeAndABaiduShareOpensWithItsCode) {
    // A copy adds " 提取码: " and the code only when the row has a code, so row 5 copies its bare
    // link.
    for (int row = 0; row < 5; ++row) {
        select(row);
        copy_current_link(app.ui());
        open_current_link(app.ui(), shown_list(app.ui()));
    }
    EXPECT_THAT(
        desktop.clipboard(),
        ElementsAre("https://pan.baidu.com/s/1a" + G(" 提取码: ") + "ab12",
                    "http://pan.baidu.com/share/link?uk=1&shareid=2#x" + G(" 提取码: ") + "cd34",
                    "https://pan.baidu.com/s/1c?pwd=zz99" + G(" 提取码: ") + "zz99",
                    "https://vdisk.example/s/4" + G(" 提取码: ") + "ef56", "https://pan.baidu.com/s/5"));
    // Only a Baidu share takes "pwd", before a fragment, and never a second one.
    EXPECT_THAT(desktop.opened_urls(),
                ElementsAre("https://pan.baidu.com/s/1a?pwd=ab12",
                            "http://pan.baidu.com/share/link?uk=1&shareid=2&pwd=cd34#x",
                            "https://pan.baidu.com/s/1c?pwd=zz99", "https://vdisk.example/s/4",
                            "https://pan.baidu.com/s/5"));
}

TEST_F(FoundRowsTest, TheSourceFilterAndOnlyThisSourceKeepEveryFieldButTheState) {
    // With the full-width colon, "来源：华为网盘" keeps rows whose sources include 华为网盘, which are rows 2
    // and 3. They are renumbered from 1, keep their code, sources and times, and lose their state.
    app.ui().set_text_from_view(ControlId::FilterBox, G("来源：华为网盘"));
    filter_results(app.ui());
    const std::vector<ResultRow> huawei = app.ui().rows(ControlId::FilteredResultList);
    ASSERT_EQ(huawei.size(), 2u);
    EXPECT_EQ(huawei[0].number, "1");
    EXPECT_EQ(huawei[0].title, G("音乐"));
    EXPECT_EQ(huawei[0].code, "cd34");
    EXPECT_EQ(huawei[0].sources, G("百度网盘、华为网盘"));
    EXPECT_EQ(huawei[0].times, "2");
    EXPECT_EQ(huawei[1].title, G("文档"));
    EXPECT_EQ(huawei[1].link_state, "");  // the filtered list starts unchecked

    // 只看此来源 on a row found by two sources narrows to the first of them.
    select(0);
    // Filtered row 0 is 音乐, with sources "百度网盘、华为网盘". Only its first source goes into the box,
    // written with an ASCII colon. The filter that runs then matches rows 1, 2 and 5 of the full
    // list.
    show_only_current_source(app.ui());
    EXPECT_EQ(app.ui().text(ControlId::FilterBox), G("来源:百度网盘"));
    std::vector<Text> titles;
    for (const ResultRow& row : app.ui().rows(ControlId::FilteredResultList)) titles.push_back(row.title);
    EXPECT_THAT(titles, ElementsAre(G("电影 提取码：ab12"), G("音乐"), G("无码")));
    EXPECT_EQ(app.ui().text(ControlId::CountLabel), G("结果：3"));
}

}  // namespace
}  // namespace tolvani::test
