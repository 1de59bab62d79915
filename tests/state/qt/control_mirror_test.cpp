// The window's mirror of the control state: rows and properties reach the widgets, what
// the user does reaches the state as GBK, and the view never disagrees with the store.
#include <gtest/gtest.h>

#include <QBrush>
#include <QCheckBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "base/codepage.h"
#include "state/qt/control_mirror.h"
#include "state/qt/result_list_model.h"
#include "state/qt/result_list_view.h"
#include "tests/support/gbk_literal.h"
#include "tests/support/qt_test_helpers.h"

namespace tolvani {
namespace {

using test::G;
constexpr ControlId kList = ControlId::FullResultList;

QString Q(const char* utf8_text) { return QString::fromUtf8(utf8_text); }

class ControlMirrorTest : public ::testing::Test {
  protected:
    ControlServices ui;
    ControlMirror mirror{ui};
    ResultListView view;
    ResultListModel* model() { return mirror.model(kList); }

    void SetUp() override { mirror.bind(kList, &view); }

    // Counts the paint events of the widgets it is installed on.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            paints += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    };

    // Appends count rows to the store, syncs them to the view and lets it paint.
    void append_and_show(int count) {
        for (int i = 0; i < count; ++i)
            ui.append_row(kList,
                          ResultRow{std::to_string(ui.row_count(kList) + 1), "t", "http://h/", "", ""});
        mirror.sync_now();
        for (int turn = 0; turn < 5; ++turn) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // The model must hold exactly the store's rows.
    void expect_same_rows() {
        const std::vector<ResultRow> rows = ui.rows(kList);
        ASSERT_EQ(model()->rowCount(), static_cast<int>(rows.size()));
        for (int r = 0; r < static_cast<int>(rows.size()); ++r)
            for (int c = 0; c < kResultColumnCount; ++c) {
                const auto column = static_cast<ResultColumn>(c);
                ASSERT_EQ(model()->cell(r, column), rows[r].cell(column)) << r << "," << c;
            }
    }
};

TEST_F(ControlMirrorTest, RowsWrittenByAWorkerReachTheViewOnTheirOwn) {
    constexpr int kRows = 2000;
    std::thread worker([this] {
        for (int i = 0; i < kRows; ++i) {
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
    EXPECT_EQ(model()->index(kRows - 1, 1).data().toString(), Q("标题") + QString::number(kRows - 1));
    EXPECT_EQ(model()->headerData(1, Qt::Horizontal).toString(), Q("名称"));
}

// A change after a quiet spell shows at the next turn of the event loop; a stream of them
// is shown at most once a frame.
TEST_F(ControlMirrorTest, ChangesShowAtOnceAfterAQuietSpellAndOnceAFrameInAStream) {
    QLabel label;
    mirror.bind(ControlId::CountLabel, &label);
    std::this_thread::sleep_for(std::chrono::milliseconds(ControlMirror::kSyncIntervalMs + 5));
    ui.set_text(ControlId::CountLabel, "quiet");
    QCoreApplication::processEvents();
    EXPECT_EQ(label.text(), Q("quiet"));

    int syncs = 0;
    QObject::connect(model(), &QAbstractItemModel::rowsInserted, [&syncs] { ++syncs; });
    const auto start = std::chrono::steady_clock::now();
    std::atomic<bool> writing{true};
    std::thread worker([&] {
        for (int i = 0; writing; ++i) {
            ui.append_row(kList, ResultRow{std::to_string(i + 1), "t", "http://h/", "", ""});
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    ASSERT_TRUE(test::wait_until([&] { return model()->rowCount() >= 300; }));
    writing = false;
    worker.join();
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_GT(syncs, 1);
    EXPECT_LE(syncs, elapsed.count() / ControlMirror::kSyncIntervalMs + 2);
    ASSERT_TRUE(test::wait_until([&] { return model()->rowCount() == ui.row_count(kList); }));
    expect_same_rows();
}

// The end of a burst (a search's last rows) shows at once, not at the next frame.
TEST_F(ControlMirrorTest, TheEndOfABurstShowsAtOnce) {
    QLabel label;
    mirror.bind(ControlId::CountLabel, &label);
    ui.set_text(ControlId::CountLabel, "first");
    mirror.sync_now();  // a frame starts now
    const auto frame_start = std::chrono::steady_clock::now();
    // What is seen before the frame has ended (a slow machine may not get there in time).
    const auto within_the_frame = [&] {
        return std::chrono::steady_clock::now() - frame_start <
               std::chrono::milliseconds(ControlMirror::kSyncIntervalMs);
    };
    ui.set_text(ControlId::CountLabel, "within the frame");
    QCoreApplication::processEvents();
    if (within_the_frame()) {
        EXPECT_EQ(label.text(), Q("first"));  // waits for the frame's end
    }

    ui.append_row(kList, ResultRow{"1", "last", "http://h/", "", ""});
    ui.show_at_once();
    QCoreApplication::processEvents();
    EXPECT_EQ(label.text(), Q("within the frame"));
    EXPECT_EQ(model()->rowCount(), 1);
    EXPECT_FALSE(ui.show_at_once_asked());  // asked once, for what was waiting then

    ui.set_text(ControlId::CountLabel, "next frame");
    ASSERT_TRUE(test::wait_until([&] { return label.text() == Q("next frame"); }));
}

// Rows appended below a full view change its scroll bar but repaint none of the rows it
// shows; rows that land in view are painted.
TEST_F(ControlMirrorTest, RowsAppendedBelowAFullViewRepaintNothingThatShows) {
    PaintCounter counter;
    view.resize(400, 200);
    view.show();
    append_and_show(2);  // a view with room below its rows shows new ones
    view.viewport()->installEventFilter(&counter);
    append_and_show(1);
    EXPECT_GT(counter.paints, 0);

    append_and_show(60);
    ASSERT_GE(view.rowAt(view.viewport()->height() - 1), 0);  // full
    const int bottom_before = view.verticalScrollBar()->maximum();
    counter.paints = 0;
    append_and_show(100);
    EXPECT_EQ(counter.paints, 0);
    EXPECT_GT(view.verticalScrollBar()->maximum(), bottom_before);
    expect_same_rows();
    view.scrollToBottom();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.rowAt(view.viewport()->height() - 1), ui.row_count(kList) - 1);
    EXPECT_GT(counter.paints, 0);
}

// The scroll bar is repainted when its slider moves or changes length, not for a wider range
// that leaves it as drawn (the slider at the top at its shortest, as rows stream in).
TEST_F(ControlMirrorTest, TheScrollBarIsRepaintedOnlyWhenItsPictureChanges) {
    PaintCounter counter;
    QScrollBar* bar = view.verticalScrollBar();
    view.resize(400, 200);
    view.show();
    bar->installEventFilter(&counter);
    append_and_show(12);  // the bar appears, its slider long
    ASSERT_TRUE(bar->isVisible());
    const int long_slider_paints = counter.paints;
    EXPECT_GT(long_slider_paints, 0);
    append_and_show(12);  // the slider shortens
    EXPECT_GT(counter.paints, long_slider_paints);

    append_and_show(2000);  // the slider at its shortest
    counter.paints = 0;
    const int bottom_before = bar->maximum();
    append_and_show(2000);
    EXPECT_GT(bar->maximum(), bottom_before);
    EXPECT_EQ(counter.paints, 0);

    view.scrollToBottom();  // the slider moves, and the lower arrow can no longer
    for (int turn = 0; turn < 5; ++turn) QCoreApplication::processEvents();
    EXPECT_GT(counter.paints, 0);
    counter.paints = 0;
    append_and_show(1);  // at the end, a wider range moves the slider off it
    EXPECT_GT(counter.paints, 0);
}

TEST_F(ControlMirrorTest, ColumnsOfTheView) {
    const QString titles[] = {Q("序号"), Q("名称"), Q("地址"), Q("存在")};
    const int widths[] = {45, 360, 200, 45};
    ASSERT_EQ(model()->columnCount(), 4);
    for (int c = 0; c < 4; ++c) {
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
    std::mt19937 random(7);
    for (int step = 0; step < 3000; ++step) {
        const int rows = ui.row_count(kList);
        switch (random() % 10) {
            case 0:
                if (rows > 0) ui.delete_row(kList, static_cast<int>(random() % rows));
                break;
            case 1:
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
        if (random() % 17 == 0) {
            mirror.sync_now();
            expect_same_rows();
        }
    }
    ui.delete_row(kList, -1);  // out of range: nothing
    ui.delete_row(kList, 1 << 20);
    mirror.sync_now();
    expect_same_rows();
}

TEST_F(ControlMirrorTest, SelectionFollowsTheUserAndSurvivesRemovals) {
    for (int i = 0; i < 5; ++i)
        ui.set_cell_text(kList, ui.insert_row(kList), ResultColumn::Number, std::to_string(i));
    mirror.sync_now();
    view.selectRow(3);
    EXPECT_EQ(ui.current_selection(kList), 3);

    ui.delete_row(kList, 0);
    ui.delete_row(kList, 0);  // the selection moves up twice within one sync
    EXPECT_EQ(ui.current_selection(kList), 1);
    mirror.sync_now();
    EXPECT_EQ(view.selected_row(), 1);
    EXPECT_EQ(ui.current_selection(kList), 1);

    ui.delete_row(kList, 1);  // the selected row itself
    mirror.sync_now();
    EXPECT_EQ(view.selected_row(), -1);
    EXPECT_EQ(ui.current_selection(kList), -1);

    view.selectRow(0);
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
    ui.set_text(ControlId::FilterBox, G("<b>中</b>"));
    ui.set_disabled(ControlId::FilterBox, true);
    ui.set_checked(ControlId::BaiduBox, true);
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

    ui.set_visible(ControlId::FullResultList, true);
    ui.set_disabled(ControlId::FilterBox, false);
    ui.set_tooltip(ControlId::CountLabel, G("百度网盘：0 条，2 页，遇到验证 2 次"));
    mirror.sync_now();
    EXPECT_FALSE(view.isHidden());
    EXPECT_TRUE(edit.isEnabled());
    EXPECT_EQ(label.toolTip(), Q("百度网盘：0 条，2 页，遇到验证 2 次"));
}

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
    EXPECT_EQ(ui.text(ControlId::SitesBox), "a.com\r\nb.com");
    EXPECT_TRUE(ui.take_changes().empty());

    ui.set_text(ControlId::SitesBox, G("甲\r\n乙"));
    mirror.sync_now();
    EXPECT_EQ(sites.toPlainText(), Q("甲\n乙"));
    EXPECT_EQ(ui.text(ControlId::SitesBox), G("甲\r\n乙"));
}

TEST_F(ControlMirrorTest, AStoppedMirrorAndADestroyedWidgetAreLeftAlone) {
    {
        QLineEdit edit;
        mirror.bind(ControlId::KeywordBox, &edit);
    }
    ui.set_text(ControlId::KeywordBox, "gone");
    mirror.sync_now();  // the widget is gone: nothing to apply, no crash
    EXPECT_EQ(mirror.widget(ControlId::KeywordBox), nullptr);

    mirror.stop();
    ui.insert_row(kList);
    mirror.sync_now();
    EXPECT_EQ(model()->rowCount(), 0);
}

}  // namespace
}  // namespace tolvani
