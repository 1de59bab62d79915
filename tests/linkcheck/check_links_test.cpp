// "验证地址" and "全部验证": which list and rows are checked and where the marks land.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "app/lifecycle.h"
#include "tests/linkcheck/linkcheck_fixture.h"

namespace tolvani::test {
namespace {

using Texts = std::vector<Text>;
using Paths = std::vector<std::string>;

const char* const kUtf8Gone = "<meta charset=\"utf-8\"><title>百度网盘-链接不存在</title>";
const char* const kUtf8Alive = "<meta charset=\"utf-8\"><title>百度网盘 请输入提取码</title>";
const char* const kGbkHead = "<meta charset=gb2312><title>分享</title>";

using CheckLinksTest = LinkCheckTest;

TEST_F(CheckLinksTest, CurrentLinkMarksOnlyTheSelectedRow) {
    add_row(ControlId::FullResultList, server.add("/a", kUtf8Alive));
    add_row(ControlId::FullResultList, server.add("/b", kUtf8Gone), "1");
    add_row(ControlId::FullResultList, server.add("/c", kUtf8Gone));
    app.ui().take_changes();  // the window shows the rows the user clicks
    app.ui().set_selection_from_view(ControlId::FullResultList, 1);
    check_current_link_now(app);
    EXPECT_EQ(column(ControlId::FullResultList, ResultColumn::LinkState), (Texts{"", "2", ""}));
    EXPECT_EQ(server.requests(), (Paths{"/a", "/b"}));  // the probe, then the row
    EXPECT_TRUE(app.link_pages_utf8());
}

TEST_F(CheckLinksTest, CurrentLinkWithoutSelectionOnlyProbes) {
    add_row(ControlId::FullResultList, server.add("/a", kUtf8Gone));
    check_current_link_now(app);
    EXPECT_EQ(column(ControlId::FullResultList, ResultColumn::LinkState), (Texts{""}));
    EXPECT_EQ(server.requests(), (Paths{"/a"}));
}

// The probe decides GBK, yet a dead page written in UTF-8 is still found dead.
TEST_F(CheckLinksTest, Utf8DeadPageIsFoundAfterAGbkProbe) {
    add_row(ControlId::FullResultList, server.add("/gbk", page_bytes(kGbkHead, true)));
    add_row(ControlId::FullResultList, server.add("/utf8", kUtf8Gone));
    app.set_link_pages_utf8(1 == 1);
    check_all_links_now(app);
    EXPECT_FALSE(app.link_pages_utf8());
    EXPECT_EQ(column(ControlId::FullResultList, ResultColumn::LinkState), (Texts{"1", "2"}));
}

TEST_F(CheckLinksTest, AllLinksOverwriteEarlierMarks) {
    add_row(ControlId::FullResultList,
            server.add("/gone", page_bytes("<meta charset=gb2312><title>链接不存在</title>", true)), "1");
    add_row(ControlId::FullResultList, server.add("/alive", page_bytes("<title>分享</title>", true)), "2");
    add_row(ControlId::FullResultList, "");
    add_row(ControlId::FullResultList, server.url("/missing"), "2");
    check_all_links_now(app);
    // An empty link could not be checked; a page the server does not have (404) is gone.
    EXPECT_EQ(column(ControlId::FullResultList, ResultColumn::LinkState), (Texts{"2", "1", "?", "2"}));
    std::vector<Text> notes;
    for (const ResultRow& row : app.ui().rows(ControlId::FullResultList)) notes.push_back(row.link_note);
    EXPECT_EQ(notes, (Texts{G("链接不存在"), G("页面正常"), G("空链接"), "HTTP 404"}));
    // No box: a one-line summary stands in place of the usage hint.
    EXPECT_EQ(app.ui().text(ControlId::NoticeLabel), G("验证完成：存在 1，失效 2，无法验证 1"));
    // The probe's page is the first row's: it is not fetched again.
    Paths requests = server.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front(), "/gone");
    std::sort(requests.begin(), requests.end());
    EXPECT_EQ(requests, (Paths{"/alive", "/gone", "/missing"}));
    EXPECT_TRUE(desktop.messages().empty());
}

TEST_F(CheckLinksTest, AllLinksInTheFilteredViewCheckTheFilteredListAndProbeTheFullOne) {
    add_row(ControlId::FullResultList, server.add("/full", kUtf8Alive));
    add_row(ControlId::FullResultList, server.add("/full-gone", kUtf8Gone));
    add_row(ControlId::FilteredResultList, server.add("/f1", kUtf8Gone));
    add_row(ControlId::FilteredResultList, server.add("/f2", "<title>x</title>"));
    show_filtered_view();
    check_all_links(app);
    ASSERT_TRUE(wait_for_threads());
    Paths requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests.front(), "/full");  // the probe first, then the filtered rows in any order
    std::sort(requests.begin() + 1, requests.end());
    EXPECT_EQ(requests, (Paths{"/full", "/f1", "/f2"}));
    EXPECT_EQ(column(ControlId::FilteredResultList, ResultColumn::LinkState), (Texts{"2", "1"}));
    EXPECT_EQ(column(ControlId::FullResultList, ResultColumn::LinkState), (Texts{"", ""}));
}

TEST_F(CheckLinksTest, MovingTheSelectionDuringACheckDoesNotMoveTheMark) {
    add_row(ControlId::FullResultList, server.add("/probe", kUtf8Alive));
    add_row(ControlId::FullResultList, server.add("/slow", kUtf8Gone, true));
    add_row(ControlId::FullResultList, server.add("/other", kUtf8Alive));
    app.ui().take_changes();  // the window shows the rows the user clicks
    app.ui().set_selection_from_view(ControlId::FullResultList, 1);
    check_current_link(app);
    ASSERT_TRUE(server.wait_for_held_request());
    app.ui().take_changes();  // the window shows the rows the user clicks
    app.ui().set_selection_from_view(ControlId::FullResultList, 2);
    server.release();
    ASSERT_TRUE(wait_for_threads());
    EXPECT_EQ(column(ControlId::FullResultList, ResultColumn::LinkState), (Texts{"", "2", ""}));
}

// Closing while every row's page is still loading: the check ends without waiting for the
// pages (two at a time on the one host), and the fetches it abandoned never turn into marks.
class CloseDuringCheckTest : public LinkCheckTest {
  protected:
    void fill_slow_rows() {
        add_row(ControlId::FullResultList, server.add("/probe", kUtf8Alive));
        for (int i = 0; i < 40; ++i)
            add_row(ControlId::FullResultList, server.add("/slow" + std::to_string(i), kUtf8Gone, true));
    }
};

TEST_F(CloseDuringCheckTest, WindowDestroyedStopsTheCheck) {
    fill_slow_rows();
    check_all_links(app);
    ASSERT_TRUE(wait_until([&] { return server.waiting() == 2; }));
    on_main_window_destroyed(app);
    EXPECT_EQ(server.waiting(), 2);  // the pages were never answered
    EXPECT_EQ(app.threads().running_count(), 0u);
    Texts marks(41, "");
    marks[0] = "1";  // the probe's own row, judged from the probe's page
    EXPECT_EQ(column(ControlId::FullResultList, ResultColumn::LinkState), marks);
    Paths requests = server.requests();
    std::sort(requests.begin(), requests.end());
    EXPECT_EQ(requests, (Paths{"/probe", "/slow0", "/slow1"}));
}

TEST_F(CloseDuringCheckTest, AppDestroyedStopsTheCheck) {
    auto owned = std::make_unique<App>(&desktop);
    const int row = owned->ui().insert_row(ControlId::FullResultList);
    owned->ui().set_cell_text(ControlId::FullResultList, row, ResultColumn::Link,
                              server.add("/probe", kUtf8Alive));
    for (int i = 0; i < 40; ++i) {
        const int r = owned->ui().insert_row(ControlId::FullResultList);
        owned->ui().set_cell_text(ControlId::FullResultList, r, ResultColumn::Link,
                                  server.add("/slow" + std::to_string(i), kUtf8Gone, true));
    }
    check_all_links(*owned);
    ASSERT_TRUE(wait_until([&] { return server.waiting() == 2; }));
    owned.reset();
    EXPECT_EQ(server.waiting(), 2);
    Paths requests = server.requests();
    std::sort(requests.begin(), requests.end());
    EXPECT_EQ(requests, (Paths{"/probe", "/slow0", "/slow1"}));
}

}  // namespace
}  // namespace tolvani::test
