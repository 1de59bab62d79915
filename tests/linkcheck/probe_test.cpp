// Deciding the code page of the result pages from the first link of the full list.
#include <gtest/gtest.h>

#include <future>

#include "tests/linkcheck/linkcheck_fixture.h"

namespace tolvani::test {
namespace {

class ProbeTest : public LinkCheckTest {
  protected:
    using Shown = std::vector<std::pair<Text, Text>>;
    // Collects each message shown on d as a (text, caption) pair, in the order messages() gives
    // them, so that a whole list can be compared with one EXPECT_EQ.
    static Shown shown(const RecordingDesktop& d) {
        Shown out;
        for (const auto& m : d.messages()) out.emplace_back(m.text, m.caption);
        return out;
    }
    // The one warning the probe raises when it cannot decide. Both strings go through G so they
    // match what the desktop records.
    static Shown warning() { return {{G("貌似有点问题了"), G("提醒")}}; }
};

TEST_F(ProbeTest, CharsetBeforeTheTitleDecides) {
    // before and after are the UTF-8 flag (1 means set) before the probe and the value expected
    // after it, and warns says whether the warning must appear. Wherever it warns, the table
    // expects the flag to keep its old value: gbk with before 1 gives after 1, and a capital UTF-8
    // with before 0 gives 0.
    struct Case {
        const char* name;
        const char* head;
        int before;
        int after;
        bool warns;
    };
    const Case cases[] = {
        {"utf-8 meta", "<meta charset=\"utf-8\"><title>x</title>", 0, 1, false},
        {"gb2312 content type",
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\"><title>", 1, 0, false},
        {"spaces are removed", "<meta charset = \" utf-8 \" ><  title>x</title>", 0, 1, false},
        {"capital UTF-8", "<meta charset=\"UTF-8\"><title>x</title>", 0, 0, true},
        {"capital GB2312 keeps 1", "<meta charset=\"GB2312\"><title>x</title>", 1, 1, true},
        {"gbk is neither", "<meta charset=\"gbk\"><title>x</title>", 1, 1, true},
        {"charset after the title", "<title>x</title><meta charset=\"utf-8\">", 0, 0, true},
        {"charset without a title", "<meta charset=\"utf-8\"><body></body>", 0, 0, true},
        {"capital TITLE after the charset", "<meta charset=\"utf-8\"><TITLE>x</TITLE>", 0, 0, true},
        {"no charset", "<title>x</title>", 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh desktop for each case keeps earlier messages out of shown(). The fixture's
        // desktop is put back at the end, since fresh dies with the iteration.
        RecordingDesktop fresh;
        app.ui().set_desktop(&fresh);
        // Clearing the full list makes this case's row the first one. add overwrites the page at
        // /probe, so every case reuses the same path.
        app.ui().delete_all_rows(ControlId::FullResultList);
        add_row(ControlId::FullResultList, server.add("/probe", c.head));
        app.set_link_pages_utf8(c.before == 1);
        probe_link_encoding(app);
        EXPECT_EQ(app.link_pages_utf8(), c.after == 1);
        EXPECT_EQ(shown(fresh), c.warns ? warning() : Shown{});
        app.ui().set_desktop(&desktop);
    }
}

TEST_F(ProbeTest, ReadsTheFullListEvenInTheFilteredView) {
    add_row(ControlId::FullResultList, server.add("/full", "<meta charset=utf-8><title>"));
    add_row(ControlId::FilteredResultList, server.add("/filtered", "<meta charset=gb2312><title>"));
    show_filtered_view();
    probe_link_encoding(app);
    EXPECT_TRUE(app.link_pages_utf8());
    // A request log holding only /full shows the filtered row was never fetched, even though the
    // filtered view is on screen.
    EXPECT_EQ(server.requests(), std::vector<std::string>{"/full"});
}

// The warning blocks the checking thread only; once the test answers it, the check goes on.
TEST_F(ProbeTest, EmptyListWarnsAndTheCheckWaitsForTheAnswer) {
    std::promise<void> box_open;
    std::promise<void> answer;
    std::shared_future<void> answered = answer.get_future().share();
    // This runs on the checking thread: it signals box_open, then blocks there until the test sets
    // answer.
    desktop.on_message_box = [&](const RecordingDesktop::Message&) {
        box_open.set_value();
        answered.wait();
    };
    // The flag starts set, so the end can show that the warning left it unchanged.
    app.set_link_pages_utf8(1 == 1);
    // The full list stays empty, which makes the probe warn; the row to check exists only in the
    // filtered list.
    add_row(ControlId::FilteredResultList, server.add("/row", "<title>链接不存在</title>"));
    app.ui().take_changes();  // the window shows the rows the user clicks
    app.ui().set_selection_from_view(ControlId::FilteredResultList, 0);
    show_filtered_view();

    check_current_link(app);
    ASSERT_EQ(box_open.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
    // While the box is open the window's state is free and the row is not yet fetched.
    app.ui().set_text(ControlId::FilterBox, "x");
    EXPECT_EQ(app.ui().cell_text(ControlId::FilteredResultList, 0, ResultColumn::LinkState), "");
    EXPECT_TRUE(server.requests().empty());
    answer.set_value();

    ASSERT_TRUE(wait_for_threads());
    EXPECT_EQ(shown(desktop), warning());
    EXPECT_TRUE(app.link_pages_utf8());
    // Once the box is answered, the check fetches /row and writes its mark into the selected row.
    EXPECT_EQ(app.ui().cell_text(ControlId::FilteredResultList, 0, ResultColumn::LinkState), "2");
    EXPECT_EQ(server.requests(), std::vector<std::string>{"/row"});
}

}  // namespace
}  // namespace tolvani::test
