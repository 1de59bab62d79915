// The result commands and the settings window through the real main window, offscreen.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>

#include "app/qt/main_window.h"
#include "base/files.h"
#include "commands/qt/other_sites_window.h"
#include "core/app.h"
#include "tests/support/gbk_literal.h"
#include "tests/support/qt_test_helpers.h"
#include "tests/support/temp_dir.h"
#include "window/qt/qt_desktop_services.h"
#include "window/qt/result_list_view.h"

namespace tolvani {
namespace {

using test::G;

QString Q(const char* utf8_text) { return QString::fromUtf8(utf8_text); }

class ResultsWindowTest : public ::testing::Test {
  protected:
    ResultsWindowTest() {
        setenv("TOLVANI_RUN_DIR", run_dir.path().c_str(), 1);
        window = std::make_unique<MainWindow>(app, desktop);
        window->show();
    }
    ~ResultsWindowTest() override {
        window.reset();
        unsetenv("TOLVANI_RUN_DIR");
    }

    void add_row(const char* utf8_title, const char* link) {
        const int row = app.ui().insert_row(ControlId::FullResultList);
        app.ui().set_cell_text(ControlId::FullResultList, row, ResultColumn::Number, std::to_string(row + 1));
        app.ui().set_cell_text(ControlId::FullResultList, row, ResultColumn::Title, G(utf8_title));
        app.ui().set_cell_text(ControlId::FullResultList, row, ResultColumn::Link, link);
    }

    template <typename T>
    T* widget(ControlId id) const {
        return qobject_cast<T*>(window->control(id));
    }
    ResultListView* view(ControlId list) const { return widget<ResultListView>(list); }

    void trigger_menu_item(const char* utf8_title) {
        for (QAction* action : window->result_menu()->actions())
            if (action->text() == Q(utf8_title)) return action->trigger();
        FAIL() << utf8_title << " is not in the menu";
    }

    test::TempDir run_dir;
    QtDesktopServices desktop;
    App app{&desktop};
    std::unique_ptr<MainWindow> window;
};

TEST_F(ResultsWindowTest, FilterButtonShowsTheMatchesAndEmptyingTheBoxReturnsToTheFullList) {
    add_row("电影 合集", "https://a/1");
    add_row("音乐", "https://a/2");
    add_row("老电影", "https://a/3");
    ASSERT_TRUE(test::wait_until([&] { return view(ControlId::FullResultList)->model()->rowCount() == 3; }));

    auto* filter_box = widget<QLineEdit>(ControlId::FilterBox);
    test::type_text(filter_box, Q("电影"));
    // Typing does not filter: the state says so at once, and the window once it has caught up.
    EXPECT_TRUE(app.ui().visible(ControlId::FullResultList));
    EXPECT_FALSE(app.ui().visible(ControlId::FilteredResultList));
    window->mirror().sync_now();
    EXPECT_TRUE(view(ControlId::FullResultList)->isVisible());
    EXPECT_FALSE(view(ControlId::FilteredResultList)->isVisible());
    widget<QAbstractButton>(ControlId::FilterButton)->click();

    ASSERT_TRUE(test::wait_until([&] { return view(ControlId::FilteredResultList)->isVisible(); }));
    EXPECT_FALSE(view(ControlId::FullResultList)->isVisible());
    const QAbstractItemModel* model = view(ControlId::FilteredResultList)->model();
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->index(1, 0).data().toString(), "2");
    EXPECT_EQ(model->index(1, 1).data().toString(), Q("老电影"));
    EXPECT_EQ(model->index(1, 2).data().toString(), "https://a/3");
    EXPECT_TRUE(
        test::wait_until([&] { return widget<QLabel>(ControlId::CountLabel)->text() == Q("结果：2"); }));

    filter_box->clear();
    ASSERT_TRUE(test::wait_until([&] { return view(ControlId::FullResultList)->isVisible(); }));
    EXPECT_FALSE(view(ControlId::FilteredResultList)->isVisible());
    EXPECT_TRUE(
        test::wait_until([&] { return widget<QLabel>(ControlId::CountLabel)->text() == Q("资源数：3"); }));
}

TEST_F(ResultsWindowTest, MenuCopiesFromTheSelectedRowOfTheShownList) {
    add_row("电影 合集", "https://a/1");
    add_row("音乐", "https://a/2");
    ASSERT_TRUE(test::wait_until([&] { return view(ControlId::FullResultList)->model()->rowCount() == 2; }));
    view(ControlId::FullResultList)->selectRow(1);

    test::ModalAnswerer answerer;
    trigger_menu_item("复制标题");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), Q("音乐"));
    trigger_menu_item("复制地址");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "https://a/2");

    widget<QLineEdit>(ControlId::FilterBox)->setText(Q("电影"));
    widget<QAbstractButton>(ControlId::FilterButton)->click();
    ASSERT_TRUE(test::wait_until([&] { return view(ControlId::FilteredResultList)->isVisible(); }));
    trigger_menu_item("复制标题");  // nothing selected in the filtered list yet
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "");
    view(ControlId::FilteredResultList)->selectRow(0);
    trigger_menu_item("复制标题");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), Q("电影 合集"));

    ASSERT_EQ(answerer.boxes().size(), 4u);
    for (const auto& box : answerer.boxes()) {
        EXPECT_EQ(box.text, Q("复制成功！"));
        EXPECT_EQ(box.title, Q("信息："));
    }
}

TEST_F(ResultsWindowTest, SettingsWindowRefusesAFinalSemicolonThenSaves) {
    app.set_other_sites("old.example");
    test::ModalAnswerer answerer;
    QString shown;
    bool window_seen = false;
    // Acts inside the modal window once it is up: first a text ending in ";", then a good one.
    QTimer user;
    user.setInterval(5);
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<OtherSitesWindow*>(QApplication::activeModalWidget());
        if (!dialog || window_seen) return;
        window_seen = true;
        EXPECT_EQ(dialog->windowTitle(), Q("设置-其他网盘"));
        auto* box = qobject_cast<QPlainTextEdit*>(dialog->control(ControlId::SitesBox));
        auto* ok = qobject_cast<QPushButton*>(dialog->control(ControlId::SitesOkButton));
        ASSERT_TRUE(box && ok);
        shown = box->toPlainText();
        box->setPlainText("pan.quark.cn;");
        ok->click();  // refused: the box answers it and the window stays
        EXPECT_TRUE(dialog->isVisible());
        box->setPlainText("pan.quark.cn;\nwww.aliyundrive.com");
        ok->click();
    });
    user.start();
    widget<QCheckBox>(ControlId::OtherSitesBox)->click();  // returns once the window has closed
    user.stop();

    ASSERT_TRUE(window_seen);
    EXPECT_EQ(shown, "old.example");
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].text, Q("请不用分号结尾！"));
    EXPECT_EQ(app.other_sites(), "pan.quark.cn;\r\nwww.aliyundrive.com");
    EXPECT_EQ(read_file(run_dir.path() / "_url_.txt"), "pan.quark.cn;\r\nwww.aliyundrive.com");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace tolvani
