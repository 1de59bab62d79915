// The main window as the user meets it: its controls, the search command through the
// real widgets, select-all, and closing in the middle of a search.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <filesystem>

#include "app/app_state.h"
#include "app/qt/main_window.h"
#include "runtime/qt/qt_desktop_services.h"
#include "runtime/qt/result_list_model.h"
#include "runtime/qt/result_list_view.h"
#include "tests/support/gbk_literal.h"
#include "tests/support/qt_test_helpers.h"
#include "tests/support/temp_dir.h"

namespace tolvani {
namespace {

using test::G;
using C = ControlId;

QString Q(const char* utf8_text) { return QString::fromUtf8(utf8_text); }

enum Kind { Label, Edit, Button, Group, Check, Picture, List };

// The window as it must look, written out here on its own so that a wrong entry in the
// program's layout table shows up.
struct Expected {
    C id;
    Kind kind;
    QRect place;
    const char* caption;
    bool visible = true;
    bool in_group = false;
};

const Expected kControls[] = {
    {C::标签1, Label, {16, 8, 80, 24}, "请输入关键字："},
    {C::编辑框1, Edit, {97, 7, 287, 24}, ""},
    {C::按钮1, Button, {400, 6, 72, 28}, "搜一搜"},
    {C::按钮2, Button, {489, 6, 71, 28}, "关于"},
    {C::标签4, Label, {584, 8, 40, 24}, "页数"},
    {C::编辑框3, Edit, {624, 8, 32, 24}, "5"},
    {C::分组框1, Group, {5, 40, 675, 156}, ""},
    {C::选择框_百度, Check, {36, 60, 72, 16}, "百度网盘"},
    {C::选择框_华为, Check, {152, 61, 72, 16}, "华为网盘"},
    {C::选择框_迅雷, Check, {248, 61, 72, 16}, "迅雷快传"},
    {C::选择框_旋风, Check, {352, 61, 64, 16}, "QQ旋风"},
    {C::选择框_360, Check, {455, 61, 72, 16}, "微云网盘"},
    {C::选择框_千易, Check, {567, 61, 72, 16}, "千易网盘"},
    {C::选择框_盛大, Check, {36, 94, 72, 16}, "盛大网盘"},
    {C::选择框_爱问, Check, {152, 95, 72, 16}, "爱问共享"},
    {C::选择框_CSDN, Check, {248, 95, 48, 16}, "CSDN"},
    {C::选择框_金山, Check, {352, 95, 80, 16}, "金山快盘"},
    {C::选择框_千脑, Check, {455, 95, 72, 16}, "千脑网盘"},
    {C::选择框_115, Check, {567, 128, 72, 16}, "115网盘"},
    {C::选择框_城通, Check, {567, 94, 72, 16}, "城通网盘"},
    {C::选择框_vdisk, Check, {352, 165, 80, 16}, "vdisk威盘"},
    {C::选择框_一木禾, Check, {36, 164, 80, 16}, "一木禾网盘"},
    {C::选择框_163, Check, {248, 165, 72, 16}, "163网盘"},
    {C::选择框_126, Check, {152, 165, 88, 16}, "126disk网盘"},
    {C::选择框_纳米, Check, {152, 129, 72, 16}, "纳米盘"},
    {C::选择框_400, Check, {36, 128, 88, 16}, "400disk网盘"},
    {C::选择框_迅载, Check, {248, 129, 72, 16}, "迅载网盘"},
    {C::选择框_GXP, Check, {352, 129, 64, 16}, "GXP网盘"},
    {C::选择框_good, Check, {455, 129, 72, 16}, nullptr},  // the service's domain name
    {C::选择框1, Check, {451, 125, 72, 16}, "其他", true, true},
    {C::选择框_全部, Check, {567, 165, 97, 16}, "【全部网盘】"},
    {C::标签5, Label, {6, 197, 314, 24}, "   搜索出来的结果后，双击地址进入资源下载页面"},
    {C::标签2, Label, {341, 200, 106, 16}, ""},
    {C::标签3, Label, {475, 200, 52, 16}, "结果搜索："},
    {C::编辑框2, Edit, {531, 201, 128, 16}, ""},
    {C::超级按钮1, Picture, {659, 201, 20, 16}, ""},
    {C::超级列表框1, List, {5, 223, 673, 282}, ""},
    {C::超级列表框2, List, {5, 223, 673, 282}, "", false},
};

const C kServiceBoxes[22] = {
    C::选择框_百度, C::选择框_华为,  C::选择框_迅雷,   C::选择框_旋风, C::选择框_360,  C::选择框_千易,
    C::选择框_盛大, C::选择框_爱问,  C::选择框_CSDN,   C::选择框_金山, C::选择框_千脑, C::选择框_115,
    C::选择框_城通, C::选择框_vdisk, C::选择框_一木禾, C::选择框_163,  C::选择框_126,  C::选择框_纳米,
    C::选择框_400,  C::选择框_迅载,  C::选择框_GXP,    C::选择框_good};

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
    W* get(C id) {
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
    EXPECT_EQ(window_->frameGeometry().size(), QSize(689, 537));  // no frame offscreen
    EXPECT_EQ(window_->minimumSize(), window_->maximumSize());    // not resizable
    EXPECT_TRUE(window_->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window_->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window_->windowFlags() & Qt::WindowCloseButtonHint);

    QWidget* group = window_->control(C::分组框1);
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
    EXPECT_TRUE(caption_of(window_->control(C::选择框_good)).contains(QLatin1Char('.')));
    // 选择框1 at 451,125 inside the group box is 456,165 in the window.
    EXPECT_EQ(window_->control(C::选择框1)->mapTo(window_.get(), QPoint(0, 0)), QPoint(456, 165));
    EXPECT_EQ(get<QLineEdit>(C::编辑框3)->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
}

TEST_F(MainWindowTest, ResultListsAndTheirMenu) {
    const QString titles[] = {Q("序号"), Q("名称"), Q("地址"), Q("存在")};
    const int widths[] = {45, 360, 200, 45};
    for (C id : {C::超级列表框1, C::超级列表框2}) {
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
    auto* view = get<ResultListView>(C::超级列表框1);
    const QPoint at(20, 40);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &click);
    EXPECT_TRUE(window_->result_menu()->isVisible());
    window_->result_menu()->close();
}

TEST_F(MainWindowTest, PageCountBoxTakesOnlyTypedDigitsAndMinus) {
    auto* pages = get<QLineEdit>(C::编辑框3);
    pages->setFocus();
    pages->selectAll();
    test::type_text(pages, Q("a1x-2 中"));
    EXPECT_EQ(pages->text(), Q("1-2"));
    EXPECT_EQ(app_.ui.text(C::编辑框3), "1-2");
    test::press_key(pages, Qt::Key_Backspace);  // control keys pass
    EXPECT_EQ(pages->text(), Q("1-"));
}

TEST_F(MainWindowTest, RowsAndCountWrittenByAWorkerShowInTheWindow) {
    std::thread worker([this] {
        for (int i = 0; i < 300; ++i) {
            const int row = app_.ui.insert_row(C::超级列表框1);
            app_.ui.set_cell_text(C::超级列表框1, row, 1, G("结果") + std::to_string(i));
        }
        app_.ui.set_text(C::标签2, G("资源数：300"));
    });
    worker.join();
    auto* view = get<ResultListView>(C::超级列表框1);
    ASSERT_TRUE(test::wait_until([&] { return get<QLabel>(C::标签2)->text() == Q("资源数：300"); }));
    EXPECT_EQ(view->model()->rowCount(), 300);
    EXPECT_EQ(view->model()->index(299, 1).data().toString(), Q("结果299"));
}

TEST_F(MainWindowTest, EmptyKeywordIsRefusedWithAMessageAndNoWorker) {
    get<QCheckBox>(C::选择框_百度)->click();
    test::ModalAnswerer answerer;
    get<QPushButton>(C::按钮1)->click();
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].text, Q("请输入关键字！"));
    EXPECT_EQ(answerer.boxes()[0].title, Q("信息："));
    EXPECT_EQ(app_.threads.running_count(), 0u);
    for (const ThreadHandle& slot : app_.WorkerThreads) EXPECT_FALSE(slot.valid());
}

TEST_F(MainWindowTest, BoxesOneAndTwentyTwoStartWorkersInTheirSlots) {
    ASSERT_TRUE(app_.SearchLock.try_acquire());  // the workers queue behind it
    get<QCheckBox>(C::选择框_百度)->click();
    get<QCheckBox>(C::选择框_good)->click();
    test::type_text(get<QLineEdit>(C::编辑框1), Q("电影"));
    get<QPushButton>(C::按钮1)->click();

    for (int i = 1; i <= kServiceCount; ++i) EXPECT_EQ(app_.WorkerThreads[i].valid(), i == 1 || i == 22) << i;
    EXPECT_EQ(running_service_workers(), 2);
    sync();
    EXPECT_FALSE(window_->control(C::编辑框2)->isEnabled());
    EXPECT_TRUE(window_->control(C::超级按钮1)->isHidden());

    window_->close();
    EXPECT_EQ(app_.threads.running_count(), 0u);
    app_.SearchLock.release();
}

TEST_F(MainWindowTest, BlankKeywordIsSearchedAndEnterStartsTheSearch) {
    ASSERT_TRUE(app_.SearchLock.try_acquire());
    get<QCheckBox>(C::选择框_华为)->click();
    auto* keyword = get<QLineEdit>(C::编辑框1);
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
    get<QCheckBox>(C::选择框_全部)->click();
    sync();
    for (C id : kServiceBoxes) EXPECT_TRUE(get<QCheckBox>(id)->isChecked());
    EXPECT_TRUE(get<QCheckBox>(C::选择框1)->isChecked());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(answerer.boxes().empty());

    get<QCheckBox>(C::选择框_全部)->click();
    sync();
    for (C id : kServiceBoxes) EXPECT_FALSE(get<QCheckBox>(id)->isChecked());
    EXPECT_FALSE(get<QCheckBox>(C::选择框1)->isChecked());
}

TEST_F(MainWindowTest, ClosingWhileWorkersQueueBehindTheLockEndsThemAll) {
    ASSERT_TRUE(app_.SearchLock.try_acquire());
    get<QCheckBox>(C::选择框_全部)->click();
    test::type_text(get<QLineEdit>(C::编辑框1), Q("abc"));
    get<QPushButton>(C::按钮1)->click();
    EXPECT_EQ(running_service_workers(), 22);

    window_->close();  // would hang if a queued worker were not released
    EXPECT_EQ(app_.threads.running_count(), 0u);
    EXPECT_EQ(running_service_workers(), 0);
    EXPECT_TRUE(app_.SearchLock.held());  // no worker took the lock on its way out
    app_.SearchLock.release();

    // After closing, the window's state is left alone and new searches start nothing.
    get<QPushButton>(C::按钮1)->click();
    EXPECT_EQ(app_.threads.running_count(), 0u);
}

}  // namespace
}  // namespace tolvani
