// The window's mirror of the control state: rows and properties reach the widgets, what
// the user does reaches the state as GBK, and the view never disagrees with the store.
#include <gtest/gtest.h>

#include <QBrush>
#include <QCheckBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <random>
#include <thread>

#include "tests/support/gbk_literal.h"
#include "tests/support/qt_test_helpers.h"
#include "tests/window/qt/control_mirror_fixture.h"

namespace tolvani {
namespace {

using test::G;

// A worker thread inserts 2000 rows cell by cell and is joined before the test waits, so no sync
// is ever asked for; the rows must still reach the model while the test waits, carried by the
// mirror's own listener and timer.
TEST_F(ControlMirrorTest, RowsWrittenByAWorkerReachTheViewOnTheirOwn) {
    constexpr int kRows = 2000;
    std::thread worker([this] {
        for (int i = 0; i < kRows; ++i) {
            // insert_row returns the new row's index, and the three cell writes use it; the worker
            // is the only writer, so that index stays the row it inserted.
            const int row = ui.insert_row(kList);
            ui.set_cell_text(kList, row, ResultColumn::Number, std::to_string(i + 1));
            ui.set_cell_text(kList, row, ResultColumn::Title, G("标题") + std::to_string(i));
            ui.set_cell_text(kList, row, ResultColumn::Link, "http://example.test/" + std::to_string(i));
            ui.refresh(kList);
        }
    });
    worker.join();
    // No sync_now(): the listener and the timer bring the rows over.
    ASSERT_TRUE(test::wait_until([&] { return model()->rowCount() == kRows; }));
    expect_same_rows();
    // Column 1 holds the title, written to the store as GBK and read from the model decoded: the
    // last row, 1999, reads the title text followed by "1999".
    EXPECT_EQ(model()->index(kRows - 1, 1).data().toString(), Q("标题") + QString::number(kRows - 1));
    EXPECT_EQ(model()->headerData(1, Qt::Horizontal).toString(), Q("名称"));
}

// Each of the seven columns has a fixed header and width in pixels; the view selects one whole row
// at a time and allows no editing and no sorting.
TEST_F(ControlMirrorTest, ColumnsOfTheView) {
    const QString titles[] = {Q("序号"), Q("名称"), Q("地址"), Q("存在"), Q("提取码"), Q("来源"), Q("次数")};
    const int widths[] = {45, 360, 200, 45, 60, 90, 40};
    ASSERT_EQ(model()->columnCount(), 7);
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
        EXPECT_EQ(view.columnWidth(c), widths[c]);
    }
    EXPECT_EQ(view.selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(view.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(view.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(view.isSortingEnabled());
    EXPECT_TRUE(view.showGrid());
}

// A mixed sequence of appends, cell writes, deletions and clears, synced at uneven
// points: after every sync the view holds exactly the store's rows.
TEST_F(ControlMirrorTest, ViewStaysEqualToStoreThroughRemovesAndClears) {
    // The fixed seed makes the run repeatable, so the step number in a failure leads back to the
    // same sequence.
    std::mt19937 random(7);
    for (int step = 0; step < 3000; ++step) {
        const int rows = ui.row_count(kList);
        // Cases 0 and 1 remove a row or clear the list, cases 2 and 3 overwrite a cell in one of
        // the first four columns, and the other six insert a row and set one cell, so the list
        // mostly grows between removals.
        switch (random() % 10) {
            case 0:
                if (rows > 0) ui.delete_row(kList, static_cast<int>(random() % rows));
                break;
            case 1:
                // One chance in twenty on one case in ten: about one clear every 200 steps, so the
                // list can grow large between clears.
                if (random() % 20 == 0) ui.delete_all_rows(kList);
                break;
            case 2:
            case 3:
                if (rows > 0)
                    ui.set_cell_text(kList, static_cast<int>(random() % rows),
                                     static_cast<ResultColumn>(random() % 4), G("改") + std::to_string(step));
                break;
            default: {
                const int row = ui.insert_row(kList);
                ui.set_cell_text(kList, row, static_cast<ResultColumn>(random() % 4), std::to_string(step));
            }
        }
        // A sync about one step in seventeen carries an uneven batch of inserts, writes, removes
        // and clears at once, and the model must match the store after each.
        if (random() % 17 == 0) {
            mirror.sync_now();
            expect_same_rows();
        }
    }
    // Rows -1 and 1 << 20 lie outside the list; the store must ignore them, and the sync after
    // them must still leave the view equal to the store.
    ui.delete_row(kList, -1);  // out of range: nothing
    ui.delete_row(kList, 1 << 20);
    mirror.sync_now();
    expect_same_rows();
}

TEST_F(ControlMirrorTest, SelectionFollowsTheUserAndSurvivesRemovals) {
    for (int i = 0; i < 5; ++i)
        ui.set_cell_text(kList, ui.insert_row(kList), ResultColumn::Number, std::to_string(i));
    mirror.sync_now();
    // Selecting in the view writes the selection into the store at once, with no sync in between.
    view.selectRow(3);
    EXPECT_EQ(ui.current_selection(kList), 3);

    ui.delete_row(kList, 0);
    // The store moves its selection with each removal above it: 3 becomes 2, then 1, before the
    // view has seen either removal; the sync then moves the view's selection to match.
    ui.delete_row(kList, 0);  // the selection moves up twice within one sync
    EXPECT_EQ(ui.current_selection(kList), 1);
    mirror.sync_now();
    EXPECT_EQ(view.selected_row(), 1);
    EXPECT_EQ(ui.current_selection(kList), 1);

    // Removing the selected row itself leaves no selection in either the store or the view.
    ui.delete_row(kList, 1);  // the selected row itself
    mirror.sync_now();
    EXPECT_EQ(view.selected_row(), -1);
    EXPECT_EQ(ui.current_selection(kList), -1);

    view.selectRow(0);
    // Clearing the list after the user selected row 0 must also end the selection on both sides.
    ui.delete_all_rows(kList);
    mirror.sync_now();
    EXPECT_EQ(view.selected_row(), -1);
    EXPECT_EQ(ui.current_selection(kList), -1);
}

TEST_F(ControlMirrorTest, PropertiesSetByTheLogicReachTheWidgets) {
    QLabel label;
    QLineEdit edit;
    QCheckBox box;
    mirror.bind(ControlId::CountLabel, &label);
    mirror.bind(ControlId::FilterBox, &edit);
    mirror.bind(ControlId::BaiduBox, &box);

    ui.set_text(ControlId::CountLabel, G("资源数：") + "12");
    // Markup is stored as plain text and must come back unchanged; the label check further down
    // also requires labels to show their text as plain text.
    ui.set_text(ControlId::FilterBox, G("<b>中</b>"));
    ui.set_disabled(ControlId::FilterBox, true);
    ui.set_checked(ControlId::BaiduBox, true);
    // Hiding the result list hides the view bound to it.
    ui.set_visible(ControlId::FullResultList, false);
    ui.set_visible(ControlId::BaiduBox, false);
    mirror.sync_now();

    EXPECT_EQ(label.text(), Q("资源数：12"));
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(edit.text(), Q("<b>中</b>"));
    EXPECT_FALSE(edit.isEnabled());
    EXPECT_TRUE(box.isChecked());
    EXPECT_TRUE(box.isHidden());
    EXPECT_TRUE(view.isHidden());
    // Applying the state is not an edit by the user.
    EXPECT_TRUE(ui.take_changes().empty());

    // The second sync must undo hiding and disabling, and carry a tooltip set after the first.
    ui.set_visible(ControlId::FullResultList, true);
    ui.set_disabled(ControlId::FilterBox, false);
    ui.set_tooltip(ControlId::CountLabel, G("百度网盘：0 条，2 页，遇到验证 2 次"));
    mirror.sync_now();
    EXPECT_FALSE(view.isHidden());
    EXPECT_TRUE(edit.isEnabled());
    EXPECT_EQ(label.toolTip(), Q("百度网盘：0 条，2 页，遇到验证 2 次"));
}

// LinkState text decides the row's look: empty leaves the view's own colours, "1" gives a colour
// with green above red and blue, and "2" gives grey with only the title struck through; the column
// itself still shows "1" or "2".
TEST_F(ControlMirrorTest, LinkStateShowsInColoursWhileTheCellsKeepTheirText) {
    for (const char* state : {"", "1", "2"}) {
        const int row = ui.insert_row(kList);
        ui.set_cell_text(kList, row, ResultColumn::Title, "title");
        ui.set_cell_text(kList, row, ResultColumn::LinkState, state);
    }
    mirror.sync_now();
    auto data = [this](int row, int column, int role) {
        return model()->data(model()->index(row, column), role);
    };

    EXPECT_FALSE(data(0, 1, Qt::ForegroundRole).isValid());  // unchecked: the view's own colours
    EXPECT_FALSE(data(0, 1, Qt::FontRole).isValid());

    const QColor alive = data(1, 1, Qt::ForegroundRole).value<QBrush>().color();
    EXPECT_GT(alive.green(), alive.red());
    EXPECT_GT(alive.green(), alive.blue());
    EXPECT_FALSE(data(1, 1, Qt::FontRole).value<QFont>().strikeOut());

    const QColor gone = data(2, 1, Qt::ForegroundRole).value<QBrush>().color();
    EXPECT_EQ(gone.red(), gone.green());  // grey
    EXPECT_EQ(gone.green(), gone.blue());
    EXPECT_TRUE(data(2, 1, Qt::FontRole).value<QFont>().strikeOut());
    EXPECT_FALSE(data(2, 2, Qt::FontRole).isValid());  // only the title is struck through

    EXPECT_EQ(data(1, 3, Qt::DisplayRole).toString(), Q("1"));
    EXPECT_EQ(data(2, 3, Qt::DisplayRole).toString(), Q("2"));
}

// A link that could not be checked: "?", a colour of its own, and the reason on hover.
TEST_F(ControlMirrorTest, UncheckableLinkHasItsOwnColourAndItsReasonAsTooltip) {
    // mark_link with Unknown and a note: the state column shows "?" and the note as its tooltip,
    // the row gets a colour unlike Exists and Gone, and the title is not struck through.
    for (LinkState state : {LinkState::Exists, LinkState::Gone, LinkState::Unknown}) {
        const int row = ui.insert_row(kList);
        ui.set_cell_text(kList, row, ResultColumn::Title, "title");
        ui.mark_link(kList, row, state, state == LinkState::Unknown ? G("超时") : Text());
    }
    mirror.sync_now();
    auto data = [this](int row, int column, int role) {
        return model()->data(model()->index(row, column), role);
    };
    EXPECT_EQ(data(2, 3, Qt::DisplayRole).toString(), Q("?"));
    EXPECT_EQ(data(2, 3, Qt::ToolTipRole).toString(), Q("超时"));
    EXPECT_EQ(data(2, 1, Qt::ToolTipRole).toString(), Q("title"));  // other cells show their text
    const QColor unknown = data(2, 1, Qt::ForegroundRole).value<QBrush>().color();
    EXPECT_NE(unknown, data(0, 1, Qt::ForegroundRole).value<QBrush>().color());
    EXPECT_NE(unknown, data(1, 1, Qt::ForegroundRole).value<QBrush>().color());
    EXPECT_FALSE(data(2, 1, Qt::FontRole).isValid());
}

// Typing, clicking and setting text reach the store as GBK at once, and none of them is queued as
// a change for the mirror to apply back to the widget.
TEST_F(ControlMirrorTest, WhatTheUserDoesReachesTheStoreAsGbkWithoutEcho) {
    QLineEdit edit;
    QCheckBox box;
    QPlainTextEdit sites;
    mirror.bind(ControlId::KeywordBox, &edit);
    mirror.bind(ControlId::HuaweiBox, &box);
    mirror.bind(ControlId::SitesBox, &sites);

    test::type_text(&edit, Q("电影 abc"));
    EXPECT_EQ(ui.text(ControlId::KeywordBox), G("电影 abc"));
    box.click();
    EXPECT_TRUE(ui.checked(ControlId::HuaweiBox));

    // Multi-line boxes store CR LF and show plain line breaks.
    sites.setPlainText(Q("a.com\nb.com"));
    // The box's "\n" is stored as "\r\n".
    EXPECT_EQ(ui.text(ControlId::SitesBox), "a.com\r\nb.com");
    EXPECT_TRUE(ui.take_changes().empty());

    // In the other direction, stored CR LF shows as "\n", and applying it must not rewrite the
    // stored text.
    ui.set_text(ControlId::SitesBox, G("甲\r\n乙"));
    mirror.sync_now();
    EXPECT_EQ(sites.toPlainText(), Q("甲\n乙"));
    EXPECT_EQ(ui.text(ControlId::SitesBox), G("甲\r\n乙"));
}

// The edit box is destroyed at the end of this block while still bound; the mirror must drop it,
// so widget() returns nullptr and the sync touches nothing.
TEST_F(ControlMirrorTest, AStoppedMirrorAndADestroyedWidgetAreLeftAlone) {
    {
        QLineEdit edit;
        mirror.bind(ControlId::KeywordBox, &edit);
    }
    ui.set_text(ControlId::KeywordBox, "gone");
    mirror.sync_now();  // the widget is gone: nothing to apply, no crash
    EXPECT_EQ(mirror.widget(ControlId::KeywordBox), nullptr);

    // After stop(), sync_now applies nothing: the inserted row never reaches the model.
    mirror.stop();
    ui.insert_row(kList);
    mirror.sync_now();
    EXPECT_EQ(model()->rowCount(), 0);
}

}  // namespace
}  // namespace tolvani
