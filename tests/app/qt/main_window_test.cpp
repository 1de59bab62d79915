// The main window in use: typing, searching through the real widgets, select-all, opening
// rows, the keyboard, stopping, and closing in the middle of a search.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "tests/app/qt/main_window_fixture.h"
#include "tests/support/gbk_literal.h"
#include "tests/support/qt_test_helpers.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/search_host.h"
#include "tools/standin/standin_engine.h"
#include "window/qt/result_list_model.h"
#include "window/qt/result_list_view.h"

namespace tolvani {
namespace {

using test::G;

// The 22 service check boxes, without 其他 and 【全部网盘】, used to check that select-all ticks and
// unticks each of them.
const ControlId kServiceBoxes[22] = {
    ControlId::BaiduBox,     ControlId::HuaweiBox,  ControlId::XunleiBox,  ControlId::XuanfengBox,
    ControlId::WeiyunBox,    ControlId::QianyiBox,  ControlId::ShandaBox,  ControlId::IaskBox,
    ControlId::CsdnBox,      ControlId::KuaipanBox, ControlId::QiannaoBox, ControlId::Box115,
    ControlId::ChengtongBox, ControlId::VdiskBox,   ControlId::YimuheBox,  ControlId::Box163,
    ControlId::Box126,       ControlId::NamiBox,    ControlId::Box400,     ControlId::XunzaiBox,
    ControlId::GxpBox,       ControlId::GooddiskBox};

// type_text sends one key event per character, so the box's key filter sees each one: from "a1x-2
// 中" only 1, - and 2 survive.
TEST_F(MainWindowTest, PageCountBoxTakesOnlyTypedDigitsAndMinus) {
    auto* pages = get<QLineEdit>(ControlId::PageCountBox);
    pages->setFocus();
    pages->selectAll();
    test::type_text(pages, Q("a1x-2 中"));
    EXPECT_EQ(pages->text(), Q("1-2"));
    // The app's own copy of the text follows the widget.
    EXPECT_EQ(app_.ui().text(ControlId::PageCountBox), "1-2");
    // Backspace has no printable text, yet the filter still lets it through and it removes the
    // trailing 2.
    test::press_key(pages, Qt::Key_Backspace);  // control keys pass
    EXPECT_EQ(pages->text(), Q("1-"));
}

// Rows and the count are written through app_.ui() from another thread, and the window shows them
// once its thread catches up.
TEST_F(MainWindowTest, RowsAndCountWrittenByAWorkerShowInTheWindow) {
    std::thread worker([this] {
        for (int i = 0; i < 300; ++i) {
            const int row = app_.ui().insert_row(ControlId::FullResultList);
            app_.ui().set_cell_text(ControlId::FullResultList, row, ResultColumn::Title,
                                    G("结果") + std::to_string(i));
        }
        app_.ui().set_text(ControlId::CountLabel, G("资源数：300"));
    });
    // Joined first, so every write has been made before the window is waited on.
    worker.join();
    auto* view = get<ResultListView>(ControlId::FullResultList);
    // The count label is written last, so once it shows, the rows written before it are expected
    // to be in the model too.
    ASSERT_TRUE(
        test::wait_until([&] { return get<QLabel>(ControlId::CountLabel)->text() == Q("资源数：300"); }));
    EXPECT_EQ(view->model()->rowCount(), 300);
    // Column 1 holds the title, and the last of 300 rows has index 299.
    EXPECT_EQ(view->model()->index(299, 1).data().toString(), Q("结果299"));
}

// Searching with an empty keyword shows one message box with the 信息： title and leaves every worker
// slot, 0 through kServiceCount + 1, empty.
TEST_F(MainWindowTest, EmptyKeywordIsRefusedWithAMessageAndNoWorker) {
    get<QCheckBox>(ControlId::BaiduBox)->click();
    test::ModalAnswerer answerer;
    get<QPushButton>(ControlId::SearchButton)->click();
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].text, Q("请输入关键字！"));
    EXPECT_EQ(answerer.boxes()[0].title, Q("信息："));
    EXPECT_EQ(app_.threads().running_count(), 0u);
    for (int i = 0; i <= kServiceCount + 1; ++i) EXPECT_FALSE(app_.worker_thread(i).valid());
}

// With the search lock held by the test, the workers stay queued, so the slots they fill can be
// inspected while they run.
TEST_F(MainWindowTest, BoxesOneAndTwentyTwoStartWorkersInTheirSlots) {
    ASSERT_TRUE(app_.search_lock().try_acquire());  // the workers queue behind it
    get<QCheckBox>(ControlId::BaiduBox)->click();
    get<QCheckBox>(ControlId::GooddiskBox)->click();
    test::type_text(get<QLineEdit>(ControlId::KeywordBox), Q("电影"));
    get<QPushButton>(ControlId::SearchButton)->click();

    // Slots follow the boxes: the first box, BaiduBox, is slot 1, and GooddiskBox is slot 22; no
    // other slot gets a thread.
    for (int i = 1; i <= kServiceCount; ++i) EXPECT_EQ(app_.worker_thread(i).valid(), i == 1 || i == 22) << i;
    EXPECT_EQ(running_service_workers(), 2);
    // Brings the app's state into the widgets before their enabled and hidden flags are read.
    sync();
    EXPECT_FALSE(window_->control(ControlId::FilterBox)->isEnabled());
    EXPECT_TRUE(window_->control(ControlId::FilterButton)->isHidden());

    // Closing ends the queued workers; the lock is released only afterwards, so none of them ever
    // gets to search.
    window_->close();
    EXPECT_EQ(app_.threads().running_count(), 0u);
    app_.search_lock().release();
}

// Two spaces count as a keyword, unlike an empty box: no message appears, and Enter on the keypad
// starts the search just as the button does.
TEST_F(MainWindowTest, BlankKeywordIsSearchedAndEnterStartsTheSearch) {
    ASSERT_TRUE(app_.search_lock().try_acquire());
    get<QCheckBox>(ControlId::HuaweiBox)->click();
    auto* keyword = get<QLineEdit>(ControlId::KeywordBox);
    test::type_text(keyword, Q("  "));
    test::ModalAnswerer answerer;
    test::press_key(keyword, Qt::Key_Enter, Qt::KeypadModifier, Q("\r"));
    EXPECT_TRUE(answerer.boxes().empty());
    // HuaweiBox is the second box, so its worker runs in slot 2.
    EXPECT_TRUE(app_.worker_thread(2).running());
    EXPECT_EQ(running_service_workers(), 1);
    window_->close();
    app_.search_lock().release();
}

// 【全部网盘】 ticks all 22 service boxes and 其他 without any dialog, and a second click clears them all
// again.
TEST_F(MainWindowTest, SelectAllTicksEveryBoxAndOtherWithoutOpeningSettings) {
    test::ModalAnswerer answerer;
    get<QCheckBox>(ControlId::AllServicesBox)->click();
    // The boxes are read only after sync, which pushes the app's state into them.
    sync();
    for (ControlId id : kServiceBoxes) EXPECT_TRUE(get<QCheckBox>(id)->isChecked());
    EXPECT_TRUE(get<QCheckBox>(ControlId::OtherSitesBox)->isChecked());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(answerer.boxes().empty());

    get<QCheckBox>(ControlId::AllServicesBox)->click();
    sync();
    for (ControlId id : kServiceBoxes) EXPECT_FALSE(get<QCheckBox>(id)->isChecked());
    EXPECT_FALSE(get<QCheckBox>(ControlId::OtherSitesBox)->isChecked());
}

// All 22 workers are queued behind the lock the test holds when the window closes.
TEST_F(MainWindowTest, ClosingWhileWorkersQueueBehindTheLockEndsThemAll) {
    ASSERT_TRUE(app_.search_lock().try_acquire());
    get<QCheckBox>(ControlId::AllServicesBox)->click();
    test::type_text(get<QLineEdit>(ControlId::KeywordBox), Q("abc"));
    get<QPushButton>(ControlId::SearchButton)->click();
    EXPECT_EQ(running_service_workers(), 22);

    window_->close();  // would hang if a queued worker were not released
    EXPECT_EQ(app_.threads().running_count(), 0u);
    EXPECT_EQ(running_service_workers(), 0);
    EXPECT_TRUE(app_.search_lock().held());  // no worker took the lock on its way out
    app_.search_lock().release();

    // After closing, the window's state is left alone and new searches start nothing.
    get<QPushButton>(ControlId::SearchButton)->click();
    // A click after the close starts no worker at all.
    EXPECT_EQ(app_.threads().running_count(), 0u);
}

// Both lists hold rows with different links, so opening the wrong row, or the hidden list's row,
// records the wrong link.
TEST_F(MainWindowTest, DoubleClickOpensTheClickedRowOfTheListShown) {
    for (int i = 0; i < 2; ++i) {
        const std::string n = std::to_string(i);
        app_.ui().append_row(ControlId::FullResultList, {n, "full " + n, "http://full.example/" + n, "", ""});
        app_.ui().append_row(ControlId::FilteredResultList,
                             {n, "filtered " + n, "http://filtered.example/" + n, "", ""});
    }
    test::RecordingDesktop recorded;
    app_.ui().set_desktop(&recorded);  // only the link opened is looked at
    // Puts the real desktop back when the test ends, including when an ASSERT leaves it early.
    struct Restore {
        App& app;
        QtDesktopServices& desktop;
        ~Restore() { app.ui().set_desktop(&desktop); }
    } restore{app_, desktop_};

    struct Case {
        ControlId list;
        int row;
        Text link;
    };
    // Alternates lists and rows so that each click must follow the list shown at that moment.
    const Case cases[] = {
        {ControlId::FullResultList, 1, "http://full.example/1"},
        {ControlId::FilteredResultList, 0, "http://filtered.example/0"},
        {ControlId::FullResultList, 0, "http://full.example/0"},
        {ControlId::FilteredResultList, 1, "http://filtered.example/1"},
    };
    std::vector<Text> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        // Only one list is shown at a time, as in the window's own use.
        app_.ui().set_visible(ControlId::FullResultList, c.list == ControlId::FullResultList);
        app_.ui().set_visible(ControlId::FilteredResultList, c.list == ControlId::FilteredResultList);
        sync();
        auto* view = get<ResultListView>(c.list);
        ASSERT_TRUE(view->isVisible());
        ASSERT_EQ(view->model()->rowCount(), 2);
        // visualRect returns an invalid rectangle for a row that is not laid out, which the next
        // line catches before clicking.
        const QRect cell = view->visualRect(view->model()->index(c.row, 1));
        ASSERT_TRUE(cell.isValid());
        test::double_click(view->viewport(), cell.center());
        expected.push_back(c.link);
        // The list of links grows by exactly one per double click, so an extra or a missing open
        // fails here.
        EXPECT_EQ(recorded.opened_urls(), expected);
    }
}

// Keyboard as in a native program: Enter on a row and a double click below the rows act
// on the current row, the Menu key and Shift+F10 open the menu by that row, Enter in the
// filter box runs the filter.
TEST_F(MainWindowTest, KeyboardOpensRowsShowsTheMenuAndFilters) {
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i);
        app_.ui().append_row(ControlId::FullResultList,
                             {n, "title " + n, "http://full.example/" + n, "", ""});
    }
    test::RecordingDesktop recorded;
    app_.ui().set_desktop(&recorded);
    struct Restore {
        App& app;
        QtDesktopServices& desktop;
        ~Restore() { app.ui().set_desktop(&desktop); }
    } restore{app_, desktop_};
    sync();
    auto* view = get<ResultListView>(ControlId::FullResultList);
    ASSERT_EQ(view->model()->rowCount(), 3);
    // The app learns of the selection only after a delay, hence the wait before any key is
    // pressed.
    view->selectRow(1);
    ASSERT_TRUE(
        test::wait_until([&] { return app_.ui().current_selection(ControlId::FullResultList) == 1; }));

    // Return opens the current row, row 1.
    test::press_key(view, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(recorded.opened_urls(), (std::vector<Text>{"http://full.example/1"}));
    const QRect last = view->visualRect(view->model()->index(2, 0));
    // A double click below the last row hits no row, yet it opens the current row again, so row
    // 1's link is recorded twice.
    test::double_click(view->viewport(), QPoint(last.center().x(), last.bottom() + 30));  // below the rows
    EXPECT_EQ(recorded.opened_urls(), (std::vector<Text>{"http://full.example/1", "http://full.example/1"}));

    QPoint asked_at;
    // Records where the view asks for the menu, since the shown menu itself may be moved to fit on
    // the screen.
    QObject::connect(view, &ResultListView::menu_key_pressed, [&](QPoint at) { asked_at = at; });
    const QPoint by_row =
        view->viewport()->mapToGlobal(view->visualRect(view->model()->index(1, 0)).bottomLeft());
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
        // Cleared before each key, so a value left over from the Menu key cannot let Shift+F10
        // pass.
        asked_at = {};
        test::press_key(view, key, modifiers);
        ASSERT_TRUE(window_->result_menu()->isVisible());
        EXPECT_EQ(asked_at, by_row);  // by the current row (the screen may move the menu to fit)
        window_->result_menu()->close();
    }

    auto* filter = get<QLineEdit>(ControlId::FilterBox);
    test::type_text(filter, Q("title 2"));
    // Typing alone does not filter; only Return does.
    EXPECT_FALSE(app_.ui().visible(ControlId::FilteredResultList));
    test::press_key(filter, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_TRUE(app_.ui().visible(ControlId::FilteredResultList));
    // Of titles 0 to 2, only "title 2" matches.
    EXPECT_EQ(app_.ui().row_count(ControlId::FilteredResultList), 1);
}

TEST_F(MainWindowTest, SearchingAgainDuringASearchListsTheNewSearchAndKeepsTheWindowResponsive) {
    standin::Config config;
    config.results_per_page = 2;
    config.delay_ms = 1000;
    standin::Engine engine(config);
    const int port = engine.start();
    ASSERT_GT(port, 0);
    // The search host points at the local engine for as long as this object lives.
    test::SearchHostOverride host(port);

    get<QCheckBox>(ControlId::BaiduBox)->click();
    get<QLineEdit>(ControlId::PageCountBox)->setText("2");
    get<QLineEdit>(ControlId::KeywordBox)->setText("old");
    get<QPushButton>(ControlId::SearchButton)->click();
    // Waits for the old search's first query, so its worker is blocked on the reply when the
    // button is pressed again.
    ASSERT_TRUE(test::wait_until([&] { return !engine.queries().empty(); }));

    // The first worker is waiting for its page when the button is pressed again.
    get<QLineEdit>(ControlId::KeywordBox)->setText("new");
    QElapsedTimer pressing;
    pressing.start();
    get<QPushButton>(ControlId::SearchButton)->click();
    // The second click has to return well inside the engine's 1000 ms delay, so pressing it never
    // waits for the old page to arrive.
    EXPECT_LT(pressing.elapsed(), 500);

    ASSERT_TRUE(test::wait_until([&] { return app_.threads().running_count() == 0; }));
    sync();
    // The old search was stopped before the list was emptied: the list holds the new
    // search's two pages alone, numbered from 1, and the old one asked for nothing more.
    const auto queries = engine.queries();
    // The old search asks for page 1 only; the new one asks for pages 1 and 2.
    ASSERT_EQ(queries.size(), 3u);
    EXPECT_EQ(queries[0].keyword, "old");
    EXPECT_EQ(queries[1].keyword, "new");
    EXPECT_EQ(queries[2].keyword, "new");
    EXPECT_EQ(queries[2].page, 2);
    const QAbstractItemModel* model = get<ResultListView>(ControlId::FullResultList)->model();
    ASSERT_EQ(model->rowCount(), 4);
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(model->index(row, 0).data().toString(), QString::number(row + 1));
        // Two rows per page: row 3 gives page 3 / 2 + 1 = 2 and item 3 % 2 + 1 = 2.
        EXPECT_EQ(model->index(row, 1).data().toString().toStdString(),
                  "new 资源合集 第" + std::to_string(row / 2 + 1) + "页第" + std::to_string(row % 2 + 1) +
                      "个 分享")
            << row;
    }
    EXPECT_EQ(get<QLabel>(ControlId::CountLabel)->text(), Q("资源数：%1").arg(model->rowCount()));
    EXPECT_TRUE(window_->control(ControlId::FilterBox)->isEnabled());
    EXPECT_EQ(get<QLabel>(ControlId::NoticeLabel)->text(), Q("搜索完成：找到 4 条"));
}

// A 3-second delay keeps the worker waiting on its first page when Esc is pressed.
TEST_F(MainWindowTest, EscInTheKeywordBoxStopsTheSearchAndTheStopButtonFollowsIt) {
    standin::Config config;
    config.results_per_page = 2;
    config.delay_ms = 3000;
    standin::Engine engine(config);
    const int port = engine.start();
    ASSERT_GT(port, 0);
    test::SearchHostOverride host(port);

    auto* stop = get<QToolButton>(ControlId::StopButton);
    // Disabled while no search runs.
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_EQ(stop->geometry(), QRect(385, 8, 14, 22));  // between the keyword box and 搜一搜
    get<QCheckBox>(ControlId::BaiduBox)->click();
    get<QLineEdit>(ControlId::KeywordBox)->setText("abc");
    get<QPushButton>(ControlId::SearchButton)->click();
    ASSERT_TRUE(test::wait_until([&] { return !engine.queries().empty(); }));
    sync();
    EXPECT_TRUE(stop->isEnabled());

    QElapsedTimer stopping;
    stopping.start();
    auto* keyword = get<QLineEdit>(ControlId::KeywordBox);
    keyword->setFocus();
    test::press_key(keyword, Qt::Key_Escape);
    // Every thread ends within one second, well short of the engine's 3-second delay, so Esc cuts
    // the wait short instead of letting it run out.
    EXPECT_TRUE(app_.threads().wait_all_for(std::chrono::seconds(1)));
    EXPECT_LT(stopping.elapsed(), 1000);
    sync();
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_EQ(get<QLabel>(ControlId::NoticeLabel)->text(), Q("已停止：已找到 0 条"));
    // The stopped worker sent no query after its first one.
    EXPECT_EQ(engine.queries().size(), 1u);
}

}  // namespace
}  // namespace tolvani
