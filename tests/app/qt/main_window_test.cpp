// The main window as the user meets it: its controls, the search command through the
// real widgets, select-all, and closing in the middle of a search.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <filesystem>
#include <limits>

#include "app/qt/app_font.h"
#include "app/qt/main_window.h"
#include "state/app_state.h"
#include "state/main_window_layout.h"
#include "state/qt/qt_desktop_services.h"
#include "state/qt/result_list_model.h"
#include "state/qt/result_list_view.h"
#include "tests/support/caption_fit.h"
#include "tests/support/gbk_literal.h"
#include "tests/support/qt_test_helpers.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/search_host.h"
#include "tests/support/temp_dir.h"
#include "tools/standin/standin_engine.h"

namespace tolvani {
namespace {

using test::G;

QString Q(const char* utf8_text) { return QString::fromUtf8(utf8_text); }

enum Kind { Label, Edit, Button, Group, Check, Picture, List };

// The window as it must look, written out here on its own so that a wrong entry in the
// program's layout table shows up.
struct Expected {
    ControlId id;
    Kind kind;
    QRect place;
    const char* caption;
    bool visible = true;
    bool in_group = false;
};

const Expected kControls[] = {
    {ControlId::KeywordLabel, Label, {12, 8, 84, 24}, "请输入关键字："},
    {ControlId::KeywordBox, Edit, {97, 7, 287, 24}, ""},
    {ControlId::SearchButton, Button, {400, 6, 72, 28}, "搜一搜"},
    {ControlId::AboutButton, Button, {489, 6, 71, 28}, "关于"},
    {ControlId::PageCountLabel, Label, {584, 8, 40, 24}, "页数"},
    {ControlId::PageCountBox, Edit, {624, 8, 32, 24}, "5"},
    {ControlId::ServiceGroup, Group, {5, 40, 675, 156}, ""},
    {ControlId::BaiduBox, Check, {36, 60, 72, 16}, "百度网盘"},
    {ControlId::HuaweiBox, Check, {152, 61, 72, 16}, "华为网盘"},
    {ControlId::XunleiBox, Check, {248, 61, 72, 16}, "迅雷快传"},
    {ControlId::XuanfengBox, Check, {352, 61, 64, 16}, "QQ旋风"},
    {ControlId::WeiyunBox, Check, {455, 61, 72, 16}, "微云网盘"},
    {ControlId::QianyiBox, Check, {567, 61, 72, 16}, "千易网盘"},
    {ControlId::ShandaBox, Check, {36, 94, 72, 16}, "盛大网盘"},
    {ControlId::IaskBox, Check, {152, 95, 72, 16}, "爱问共享"},
    {ControlId::CsdnBox, Check, {248, 95, 72, 16}, "CSDN"},
    {ControlId::KuaipanBox, Check, {352, 95, 80, 16}, "金山快盘"},
    {ControlId::QiannaoBox, Check, {455, 95, 72, 16}, "千脑网盘"},
    {ControlId::Box115, Check, {567, 128, 72, 16}, "115网盘"},
    {ControlId::ChengtongBox, Check, {567, 94, 72, 16}, "城通网盘"},
    {ControlId::VdiskBox, Check, {352, 165, 80, 16}, "vdisk威盘"},
    {ControlId::YimuheBox, Check, {36, 164, 80, 16}, "一木禾网盘"},
    {ControlId::Box163, Check, {248, 165, 72, 16}, "163网盘"},
    {ControlId::Box126, Check, {152, 165, 88, 16}, "126disk网盘"},
    {ControlId::NamiBox, Check, {152, 129, 72, 16}, "纳米盘"},
    {ControlId::Box400, Check, {36, 128, 88, 16}, "400disk网盘"},
    {ControlId::XunzaiBox, Check, {248, 129, 72, 16}, "迅载网盘"},
    {ControlId::GxpBox, Check, {352, 129, 72, 16}, "GXP网盘"},
    {ControlId::GooddiskBox, Check, {455, 129, 104, 16}, nullptr},  // the service's domain name
    {ControlId::OtherSitesBox, Check, {451, 125, 72, 16}, "其他", true, true},
    {ControlId::AllServicesBox, Check, {567, 165, 97, 16}, "【全部网盘】"},
    {ControlId::NoticeLabel, Label, {6, 197, 314, 24}, "   搜索出来的结果后，双击地址进入资源下载页面"},
    {ControlId::CountLabel, Label, {341, 200, 106, 16}, ""},
    {ControlId::FilterLabel, Label, {467, 200, 60, 16}, "结果搜索："},
    {ControlId::FilterBox, Edit, {531, 201, 128, 16}, ""},
    {ControlId::FilterButton, Picture, {659, 201, 20, 16}, ""},
    {ControlId::FullResultList, List, {5, 223, 673, 282}, ""},
    {ControlId::FilteredResultList, List, {5, 223, 673, 282}, "", false},
};

const ControlId kServiceBoxes[22] = {
    ControlId::BaiduBox,     ControlId::HuaweiBox,  ControlId::XunleiBox,  ControlId::XuanfengBox,
    ControlId::WeiyunBox,    ControlId::QianyiBox,  ControlId::ShandaBox,  ControlId::IaskBox,
    ControlId::CsdnBox,      ControlId::KuaipanBox, ControlId::QiannaoBox, ControlId::Box115,
    ControlId::ChengtongBox, ControlId::VdiskBox,   ControlId::YimuheBox,  ControlId::Box163,
    ControlId::Box126,       ControlId::NamiBox,    ControlId::Box400,     ControlId::XunzaiBox,
    ControlId::GxpBox,       ControlId::GooddiskBox};

QString caption_of(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
    if (auto* group = qobject_cast<QGroupBox*>(w)) return group->title();
    return {};
}

bool has_kind(QWidget* w, Kind kind) {
    switch (kind) {
        case Label:
            return qobject_cast<QLabel*>(w);
        case Edit:
            return qobject_cast<QLineEdit*>(w);
        case Button:
            return qobject_cast<QPushButton*>(w);
        case Group:
            return qobject_cast<QGroupBox*>(w);
        case Check:
            return qobject_cast<QCheckBox*>(w);
        case Picture:
            return qobject_cast<QToolButton*>(w) && !static_cast<QToolButton*>(w)->icon().isNull();
        case List:
            return qobject_cast<ResultListView*>(w);
    }
    return false;
}

class MainWindowTest : public ::testing::Test {
  protected:
    MainWindowTest() : previous_dir_(std::filesystem::current_path()) {
        // Settings are read from and written to a scratch folder only.
        std::filesystem::current_path(dir_.path());
        qputenv("TOLVANI_RUN_DIR", QByteArray::fromStdString(dir_.path().string()));
        qputenv("TOLVANI_SEARCH_HOST", "127.0.0.1:9");  // never the real search engine
        window_ = std::make_unique<MainWindow>(app_, desktop_);
        window_->show();
    }
    ~MainWindowTest() override {
        window_.reset();
        qunsetenv("TOLVANI_RUN_DIR");
        std::filesystem::current_path(previous_dir_);
    }

    template <class W>
    W* get(ControlId id) {
        return qobject_cast<W*>(window_->control(id));
    }
    void sync() { window_->mirror().sync_now(); }
    int running_service_workers() {
        int n = 0;
        for (int i = 1; i <= kServiceCount; ++i) n += app_.WorkerThreads[i].running() ? 1 : 0;
        return n;
    }

    test::TempDir dir_;
    std::filesystem::path previous_dir_;
    QtDesktopServices desktop_;
    App app_{&desktop_};
    std::unique_ptr<MainWindow> window_;
};

TEST_F(MainWindowTest, WindowAndEveryControlAsLaidOut) {
    EXPECT_EQ(window_->windowTitle(), Q("Tolvani网盘资源搜索V1.7"));
    EXPECT_EQ(window_->size(), QSize(681, 505));                // the client area
    EXPECT_EQ(window_->minimumSize(), window_->maximumSize());  // not resizable
    EXPECT_TRUE(window_->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window_->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window_->windowFlags() & Qt::WindowCloseButtonHint);

    QWidget* group = window_->control(ControlId::ServiceGroup);
    for (const Expected& e : kControls) {
        SCOPED_TRACE(static_cast<int>(e.id));
        QWidget* w = window_->control(e.id);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(has_kind(w, e.kind));
        EXPECT_EQ(w->geometry(), e.place);
        EXPECT_EQ(w->parentWidget(), e.in_group ? group : window_.get());
        if (e.caption) {
            EXPECT_EQ(caption_of(w), Q(e.caption));
        }
        EXPECT_EQ(w->isVisible(), e.visible);
        EXPECT_TRUE(w->isEnabled());
        if (auto* box = qobject_cast<QCheckBox*>(w)) {
            EXPECT_FALSE(box->isChecked());
        }
    }
    EXPECT_TRUE(caption_of(window_->control(ControlId::GooddiskBox)).contains(QLatin1Char('.')));
    // 选择框1 at 451,125 inside the group box is 456,165 in the window.
    EXPECT_EQ(window_->control(ControlId::OtherSitesBox)->mapTo(window_.get(), QPoint(0, 0)),
              QPoint(456, 165));
    EXPECT_EQ(get<QLineEdit>(ControlId::PageCountBox)->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    // The edit boxes take text of any length (Qt's default stops at 32,767 characters).
    for (ControlId box : {ControlId::KeywordBox, ControlId::PageCountBox, ControlId::FilterBox})
        EXPECT_EQ(get<QLineEdit>(box)->maxLength(), std::numeric_limits<int>::max());
}

TEST_F(MainWindowTest, EveryCaptionShowsWholeInTheProgramsFontAndNothingOverlaps) {
    const QFont previous = QApplication::font();
    use_cjk_font();                        // as the program starts
    QCoreApplication::sendPostedEvents();  // the widgets take the new font
    int captions = 0;
    for (const ControlLayout& c : main_window_layout()) {
        QWidget* w = window_->control(c.id);
        const auto fit = test::caption_fit(w);
        if (!fit) continue;
        ++captions;
        EXPECT_EQ(w->font().family(), QApplication::font().family());
        EXPECT_TRUE(fit->whole()) << fit->text.toStdString() << " takes " << fit->needed.width() << "x"
                                  << fit->needed.height() << " in " << fit->room.width() << "x"
                                  << fit->room.height() << ", font " << w->font().family().toStdString();
    }
    EXPECT_EQ(captions, 30);  // 22 services, 其他, 【全部网盘】, four labels with text, two buttons

    // The check boxes were widened into free space: none covers another.
    std::vector<QRect> boxes;
    for (const ControlLayout& c : main_window_layout())
        if (auto* box = qobject_cast<QCheckBox*>(window_->control(c.id)))
            boxes.push_back(QRect(box->mapTo(window_.get(), QPoint(0, 0)), box->size()));
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(boxes[i].intersects(boxes[j])) << i << " " << j;
    QApplication::setFont(previous);
}

TEST_F(MainWindowTest, ClientAreaEndsWhereTheControlsEnd) {
    // Whatever frame a window manager adds, the client area is what the controls need:
    // nothing cut off, no empty strip wider than 6 pixels right of or below them.
    const QSize client = window_->size();
    EXPECT_EQ(client, QSize(681, 505));
    int right = 0;
    int bottom = 0;
    for (const ControlLayout& c : main_window_layout()) {
        const QWidget* w = window_->control(c.id);
        const QRect place(w->mapTo(window_.get(), QPoint(0, 0)), w->size());
        EXPECT_TRUE(QRect(QPoint(0, 0), client).contains(place)) << static_cast<int>(c.id);
        right = std::max(right, place.right() + 1);
        bottom = std::max(bottom, place.bottom() + 1);
    }
    EXPECT_LE(client.width() - right, 6);
    EXPECT_LE(client.height() - bottom, 6);
    const QWidget* list = window_->control(ControlId::FullResultList);
    EXPECT_EQ(list->geometry().bottomRight() + QPoint(1, 1), QPoint(678, 505));
}

TEST_F(MainWindowTest, ResultListsAndTheirMenu) {
    const QString titles[] = {Q("序号"), Q("名称"), Q("地址"), Q("存在")};
    const int widths[] = {45, 360, 200, 45};
    for (ControlId id : {ControlId::FullResultList, ControlId::FilteredResultList}) {
        auto* view = get<ResultListView>(id);
        ASSERT_NE(view->model(), nullptr);
        EXPECT_EQ(view->model()->rowCount(), 0);
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(view->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
            EXPECT_EQ(view->columnWidth(c), widths[c]);
        }
    }
    QStringList items;
    for (QAction* action : window_->result_menu()->actions()) {
        items << action->text();
        EXPECT_TRUE(action->isEnabled());
        EXPECT_FALSE(action->isCheckable());
    }
    EXPECT_EQ(items, (QStringList{Q("打开资源地址"), Q("复制地址"), Q("复制标题"), Q("全部导出"),
                                  Q("验证地址"), Q("全部验证"), Q("清理无效")}));

    // A right click in the list pops the menu up.
    auto* view = get<ResultListView>(ControlId::FullResultList);
    const QPoint at(20, 40);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &click);
    EXPECT_TRUE(window_->result_menu()->isVisible());
    window_->result_menu()->close();
}

TEST_F(MainWindowTest, PageCountBoxTakesOnlyTypedDigitsAndMinus) {
    auto* pages = get<QLineEdit>(ControlId::PageCountBox);
    pages->setFocus();
    pages->selectAll();
    test::type_text(pages, Q("a1x-2 中"));
    EXPECT_EQ(pages->text(), Q("1-2"));
    EXPECT_EQ(app_.ui.text(ControlId::PageCountBox), "1-2");
    test::press_key(pages, Qt::Key_Backspace);  // control keys pass
    EXPECT_EQ(pages->text(), Q("1-"));
}

TEST_F(MainWindowTest, RowsAndCountWrittenByAWorkerShowInTheWindow) {
    std::thread worker([this] {
        for (int i = 0; i < 300; ++i) {
            const int row = app_.ui.insert_row(ControlId::FullResultList);
            app_.ui.set_cell_text(ControlId::FullResultList, row, ResultColumn::Title,
                                  G("结果") + std::to_string(i));
        }
        app_.ui.set_text(ControlId::CountLabel, G("资源数：300"));
    });
    worker.join();
    auto* view = get<ResultListView>(ControlId::FullResultList);
    ASSERT_TRUE(
        test::wait_until([&] { return get<QLabel>(ControlId::CountLabel)->text() == Q("资源数：300"); }));
    EXPECT_EQ(view->model()->rowCount(), 300);
    EXPECT_EQ(view->model()->index(299, 1).data().toString(), Q("结果299"));
}

TEST_F(MainWindowTest, EmptyKeywordIsRefusedWithAMessageAndNoWorker) {
    get<QCheckBox>(ControlId::BaiduBox)->click();
    test::ModalAnswerer answerer;
    get<QPushButton>(ControlId::SearchButton)->click();
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].text, Q("请输入关键字！"));
    EXPECT_EQ(answerer.boxes()[0].title, Q("信息："));
    EXPECT_EQ(app_.threads.running_count(), 0u);
    for (const ThreadHandle& slot : app_.WorkerThreads) EXPECT_FALSE(slot.valid());
}

TEST_F(MainWindowTest, BoxesOneAndTwentyTwoStartWorkersInTheirSlots) {
    ASSERT_TRUE(app_.SearchLock.try_acquire());  // the workers queue behind it
    get<QCheckBox>(ControlId::BaiduBox)->click();
    get<QCheckBox>(ControlId::GooddiskBox)->click();
    test::type_text(get<QLineEdit>(ControlId::KeywordBox), Q("电影"));
    get<QPushButton>(ControlId::SearchButton)->click();

    for (int i = 1; i <= kServiceCount; ++i) EXPECT_EQ(app_.WorkerThreads[i].valid(), i == 1 || i == 22) << i;
    EXPECT_EQ(running_service_workers(), 2);
    sync();
    EXPECT_FALSE(window_->control(ControlId::FilterBox)->isEnabled());
    EXPECT_TRUE(window_->control(ControlId::FilterButton)->isHidden());

    window_->close();
    EXPECT_EQ(app_.threads.running_count(), 0u);
    app_.SearchLock.release();
}

TEST_F(MainWindowTest, BlankKeywordIsSearchedAndEnterStartsTheSearch) {
    ASSERT_TRUE(app_.SearchLock.try_acquire());
    get<QCheckBox>(ControlId::HuaweiBox)->click();
    auto* keyword = get<QLineEdit>(ControlId::KeywordBox);
    test::type_text(keyword, Q("  "));
    test::ModalAnswerer answerer;
    test::press_key(keyword, Qt::Key_Enter, Qt::KeypadModifier, Q("\r"));
    EXPECT_TRUE(answerer.boxes().empty());
    EXPECT_TRUE(app_.WorkerThreads[2].running());
    EXPECT_EQ(running_service_workers(), 1);
    window_->close();
    app_.SearchLock.release();
}

TEST_F(MainWindowTest, SelectAllTicksEveryBoxAndOtherWithoutOpeningSettings) {
    test::ModalAnswerer answerer;
    get<QCheckBox>(ControlId::AllServicesBox)->click();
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

TEST_F(MainWindowTest, ClosingWhileWorkersQueueBehindTheLockEndsThemAll) {
    ASSERT_TRUE(app_.SearchLock.try_acquire());
    get<QCheckBox>(ControlId::AllServicesBox)->click();
    test::type_text(get<QLineEdit>(ControlId::KeywordBox), Q("abc"));
    get<QPushButton>(ControlId::SearchButton)->click();
    EXPECT_EQ(running_service_workers(), 22);

    window_->close();  // would hang if a queued worker were not released
    EXPECT_EQ(app_.threads.running_count(), 0u);
    EXPECT_EQ(running_service_workers(), 0);
    EXPECT_TRUE(app_.SearchLock.held());  // no worker took the lock on its way out
    app_.SearchLock.release();

    // After closing, the window's state is left alone and new searches start nothing.
    get<QPushButton>(ControlId::SearchButton)->click();
    EXPECT_EQ(app_.threads.running_count(), 0u);
}

TEST_F(MainWindowTest, DoubleClickOpensTheClickedRowOfTheListShown) {
    for (int i = 0; i < 2; ++i) {
        const std::string n = std::to_string(i);
        app_.ui.append_row(ControlId::FullResultList, {n, "full " + n, "http://full.example/" + n, "", ""});
        app_.ui.append_row(ControlId::FilteredResultList,
                           {n, "filtered " + n, "http://filtered.example/" + n, "", ""});
    }
    test::RecordingDesktop recorded;
    app_.ui.set_desktop(&recorded);  // only the link opened is looked at
    struct Restore {
        App& app;
        QtDesktopServices& desktop;
        ~Restore() { app.ui.set_desktop(&desktop); }
    } restore{app_, desktop_};

    struct Case {
        ControlId list;
        int row;
        Text link;
    };
    const Case cases[] = {
        {ControlId::FullResultList, 1, "http://full.example/1"},
        {ControlId::FilteredResultList, 0, "http://filtered.example/0"},
        {ControlId::FullResultList, 0, "http://full.example/0"},
        {ControlId::FilteredResultList, 1, "http://filtered.example/1"},
    };
    std::vector<Text> expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        app_.ui.set_visible(ControlId::FullResultList, c.list == ControlId::FullResultList);
        app_.ui.set_visible(ControlId::FilteredResultList, c.list == ControlId::FilteredResultList);
        sync();
        auto* view = get<ResultListView>(c.list);
        ASSERT_TRUE(view->isVisible());
        ASSERT_EQ(view->model()->rowCount(), 2);
        const QRect cell = view->visualRect(view->model()->index(c.row, 1));
        ASSERT_TRUE(cell.isValid());
        test::double_click(view->viewport(), cell.center());
        expected.push_back(c.link);
        EXPECT_EQ(recorded.opened_urls(), expected);
    }
}

// Keyboard as in a native program: Enter on a row and a double click below the rows act
// on the current row, the Menu key and Shift+F10 open the menu by that row, Enter in the
// filter box runs the filter.
TEST_F(MainWindowTest, KeyboardOpensRowsShowsTheMenuAndFilters) {
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i);
        app_.ui.append_row(ControlId::FullResultList, {n, "title " + n, "http://full.example/" + n, "", ""});
    }
    test::RecordingDesktop recorded;
    app_.ui.set_desktop(&recorded);
    struct Restore {
        App& app;
        QtDesktopServices& desktop;
        ~Restore() { app.ui.set_desktop(&desktop); }
    } restore{app_, desktop_};
    sync();
    auto* view = get<ResultListView>(ControlId::FullResultList);
    ASSERT_EQ(view->model()->rowCount(), 3);
    view->selectRow(1);
    ASSERT_TRUE(test::wait_until([&] { return app_.ui.current_selection(ControlId::FullResultList) == 1; }));

    test::press_key(view, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(recorded.opened_urls(), (std::vector<Text>{"http://full.example/1"}));
    const QRect last = view->visualRect(view->model()->index(2, 0));
    test::double_click(view->viewport(), QPoint(last.center().x(), last.bottom() + 30));  // below the rows
    EXPECT_EQ(recorded.opened_urls(), (std::vector<Text>{"http://full.example/1", "http://full.example/1"}));

    QPoint asked_at;
    QObject::connect(view, &ResultListView::menu_key_pressed, [&](QPoint at) { asked_at = at; });
    const QPoint by_row =
        view->viewport()->mapToGlobal(view->visualRect(view->model()->index(1, 0)).bottomLeft());
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
        asked_at = {};
        test::press_key(view, key, modifiers);
        ASSERT_TRUE(window_->result_menu()->isVisible());
        EXPECT_EQ(asked_at, by_row);  // by the current row (the screen may move the menu to fit)
        window_->result_menu()->close();
    }

    auto* filter = get<QLineEdit>(ControlId::FilterBox);
    test::type_text(filter, Q("title 2"));
    EXPECT_FALSE(app_.ui.visible(ControlId::FilteredResultList));
    test::press_key(filter, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_TRUE(app_.ui.visible(ControlId::FilteredResultList));
    EXPECT_EQ(app_.ui.row_count(ControlId::FilteredResultList), 1);
}

// Tab walks the controls as they are read, row by row, left to right.
TEST_F(MainWindowTest, TabFollowsReadingOrder) {
    const ControlId expected[] = {
        ControlId::KeywordBox,    ControlId::StopButton,     ControlId::SearchButton,
        ControlId::AboutButton,   ControlId::PageCountBox,   ControlId::BaiduBox,
        ControlId::HuaweiBox,     ControlId::XunleiBox,      ControlId::XuanfengBox,
        ControlId::WeiyunBox,     ControlId::QianyiBox,      ControlId::ShandaBox,
        ControlId::IaskBox,       ControlId::CsdnBox,        ControlId::KuaipanBox,
        ControlId::QiannaoBox,    ControlId::ChengtongBox,   ControlId::Box400,
        ControlId::NamiBox,       ControlId::XunzaiBox,      ControlId::GxpBox,
        ControlId::GooddiskBox,   ControlId::Box115,         ControlId::YimuheBox,
        ControlId::Box126,        ControlId::Box163,         ControlId::VdiskBox,
        ControlId::OtherSitesBox, ControlId::AllServicesBox, ControlId::FilterBox,
        ControlId::FilterButton,  ControlId::FullResultList, ControlId::FilteredResultList,
    };
    std::vector<QWidget*> walked;
    QWidget* w = window_->control(ControlId::KeywordBox);
    for (std::size_t i = 0; i < std::size(expected) && w; ++i) {
        walked.push_back(w);
        do {
            w = w->nextInFocusChain();
        } while (w != walked.front() && !(w->focusPolicy() & Qt::TabFocus));
    }
    std::vector<QWidget*> wanted;
    for (ControlId id : expected) wanted.push_back(window_->control(id));
    EXPECT_EQ(walked, wanted);
}

TEST_F(MainWindowTest, SearchingAgainDuringASearchListsTheNewSearchAndKeepsTheWindowResponsive) {
    standin::Config config;
    config.results_per_page = 2;
    config.delay_ms = 1000;
    standin::Engine engine(config);
    const int port = engine.start();
    ASSERT_GT(port, 0);
    test::SearchHostOverride host(port);

    get<QCheckBox>(ControlId::BaiduBox)->click();
    get<QLineEdit>(ControlId::PageCountBox)->setText("2");
    get<QLineEdit>(ControlId::KeywordBox)->setText("old");
    get<QPushButton>(ControlId::SearchButton)->click();
    ASSERT_TRUE(test::wait_until([&] { return !engine.queries().empty(); }));

    // The first worker is waiting for its page when the button is pressed again.
    get<QLineEdit>(ControlId::KeywordBox)->setText("new");
    QElapsedTimer pressing;
    pressing.start();
    get<QPushButton>(ControlId::SearchButton)->click();
    EXPECT_LT(pressing.elapsed(), 500);

    ASSERT_TRUE(test::wait_until([&] { return app_.threads.running_count() == 0; }));
    sync();
    // The old search was stopped before the list was emptied: the list holds the new
    // search's two pages alone, numbered from 1, and the old one asked for nothing more.
    const auto queries = engine.queries();
    ASSERT_EQ(queries.size(), 3u);
    EXPECT_EQ(queries[0].keyword, "old");
    EXPECT_EQ(queries[1].keyword, "new");
    EXPECT_EQ(queries[2].keyword, "new");
    EXPECT_EQ(queries[2].page, 2);
    const QAbstractItemModel* model = get<ResultListView>(ControlId::FullResultList)->model();
    ASSERT_EQ(model->rowCount(), 4);
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(model->index(row, 0).data().toString(), QString::number(row + 1));
        EXPECT_EQ(model->index(row, 1).data().toString().toStdString(),
                  "new 资源合集 第" + std::to_string(row / 2 + 1) + "页第" + std::to_string(row % 2 + 1) +
                      "个 分享")
            << row;
    }
    EXPECT_EQ(get<QLabel>(ControlId::CountLabel)->text(), Q("资源数：%1").arg(model->rowCount()));
    EXPECT_TRUE(window_->control(ControlId::FilterBox)->isEnabled());
    EXPECT_EQ(get<QLabel>(ControlId::NoticeLabel)->text(), Q("搜索完成：找到 4 条"));
}

TEST_F(MainWindowTest, EscInTheKeywordBoxStopsTheSearchAndTheStopButtonFollowsIt) {
    standin::Config config;
    config.results_per_page = 2;
    config.delay_ms = 3000;
    standin::Engine engine(config);
    const int port = engine.start();
    ASSERT_GT(port, 0);
    test::SearchHostOverride host(port);

    auto* stop = get<QToolButton>(ControlId::StopButton);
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
    EXPECT_TRUE(app_.threads.wait_all_for(std::chrono::seconds(1)));
    EXPECT_LT(stopping.elapsed(), 1000);
    sync();
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_EQ(get<QLabel>(ControlId::NoticeLabel)->text(), Q("已停止：已找到 0 条"));
    EXPECT_EQ(engine.queries().size(), 1u);
}

}  // namespace
}  // namespace tolvani
