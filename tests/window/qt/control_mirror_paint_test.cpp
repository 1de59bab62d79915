// When the mirror shows what changed (at once after a quiet spell, once a frame in a stream,
// at once at a burst's end) and what it repaints as rows stream in.
#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollBar>
#include <atomic>
#include <chrono>
#include <thread>

#include "tests/support/qt_test_helpers.h"
#include "tests/window/qt/control_mirror_fixture.h"

namespace tolvani {
namespace {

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

}  // namespace
}  // namespace tolvani
