// The link-check menu items through the real main window, offscreen, against local pages.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <cstdlib>
#include <memory>

#include "app/qt/main_window.h"
#include "core/app.h"
#include "tests/linkcheck/page_server.h"
#include "tests/support/gbk_literal.h"
#include "tests/support/qt_test_helpers.h"
#include "tests/support/temp_dir.h"
#include "window/qt/qt_desktop_services.h"
#include "window/qt/result_list_view.h"

namespace tolvani {
namespace {

using test::G;

class LinkMenuTest : public ::testing::Test {
  protected:
    LinkMenuTest() {
        setenv("TOLVANI_RUN_DIR", run_dir.path().c_str(), 1);
        window = std::make_unique<MainWindow>(app, desktop);
        window->show();
    }
    ~LinkMenuTest() override {
        window.reset();
        unsetenv("TOLVANI_RUN_DIR");
    }

    void add_row(const std::string& link) {
        const int row = app.ui().insert_row(ControlId::FullResultList);
        app.ui().set_cell_text(ControlId::FullResultList, row, ResultColumn::Number, std::to_string(row + 1));
        app.ui().set_cell_text(ControlId::FullResultList, row, ResultColumn::Link, link);
    }

    void trigger_menu_item(const char* utf8_title) {
        for (QAction* action : window->result_menu()->actions())
            if (action->text() == QString::fromUtf8(utf8_title)) return action->trigger();
        FAIL() << utf8_title << " is not in the menu";
    }

    // Column c of the full list as the window shows it.
    QStringList shown_column(int c) const {
        QAbstractItemModel* model =
            qobject_cast<ResultListView*>(window->control(ControlId::FullResultList))->model();
        QStringList out;
        for (int row = 0; row < model->rowCount(); ++row) out << model->index(row, c).data().toString();
        return out;
    }

    test::PageServer server;
    test::TempDir run_dir;
    QtDesktopServices desktop;
    App app{&desktop};
    std::unique_ptr<MainWindow> window;
};

// The probe finds no charset: its warning comes up while the check waits; once answered,
// the rows are marked and "清理无效" drops the gone one.
TEST_F(LinkMenuTest, CheckAllWarnsMarksAndCleansUp) {
    add_row(server.add("/no-charset", G("<title>分享</title>")));
    add_row(server.add("/gone", G("<title>百度网盘 链接不存在</title>")));
    add_row(server.add("/alive", G("<title>请输入提取码</title>")));
    ASSERT_TRUE(test::wait_until([&] { return shown_column(0).size() == 3; }));

    test::ModalAnswerer answerer;
    trigger_menu_item("全部验证");
    ASSERT_TRUE(test::wait_until([&] { return shown_column(3) == QStringList({"1", "2", "1"}); }));
    ASSERT_EQ(answerer.boxes().size(), 1u);
    EXPECT_EQ(answerer.boxes()[0].text, QString::fromUtf8("貌似有点问题了"));
    EXPECT_EQ(answerer.boxes()[0].title, QString::fromUtf8("提醒"));

    trigger_menu_item("清理无效");
    ASSERT_TRUE(test::wait_until([&] { return shown_column(0) == QStringList({"1", "3"}); }));
    EXPECT_EQ(app.ui().row_count(ControlId::FullResultList), 2);
}

std::vector<QMessageBox*> open_message_boxes() {
    std::vector<QMessageBox*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) boxes.push_back(box);
    return boxes;
}

// The probe's warning blocks only its own check: two checks warn side by side, neither box
// is modal, the window takes typing and runs the filter meanwhile, and closing the window
// closes both boxes and ends both checks.
TEST_F(LinkMenuTest, TheProbesWarningBlocksOnlyItsCheck) {
    add_row(server.add("/no-charset", G("<title>分享</title>")));
    add_row(server.add("/other", G("<title>分享</title>")));
    app.ui().set_cell_text(ControlId::FullResultList, 0, ResultColumn::Title, G("电影 合集"));
    app.ui().set_cell_text(ControlId::FullResultList, 1, ResultColumn::Title, G("音乐"));
    ASSERT_TRUE(test::wait_until([&] { return shown_column(0).size() == 2; }));

    trigger_menu_item("全部验证");
    trigger_menu_item("全部验证");
    ASSERT_TRUE(test::wait_until([&] { return open_message_boxes().size() == 2; }));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(app.threads().running_count(), 2u);  // both checks wait on their own box

    auto* filter = qobject_cast<QLineEdit*>(window->control(ControlId::FilterBox));
    ASSERT_NE(filter, nullptr);
    test::type_text(filter, QString::fromUtf8("电影"));
    qobject_cast<QAbstractButton*>(window->control(ControlId::FilterButton))->click();
    EXPECT_EQ(app.ui().text(ControlId::FilterBox), G("电影"));
    ASSERT_TRUE(app.ui().visible(ControlId::FilteredResultList));
    EXPECT_EQ(app.ui().row_count(ControlId::FilteredResultList), 1);

    window->close();
    EXPECT_EQ(app.threads().running_count(), 0u);
    ASSERT_TRUE(test::wait_until([&] { return open_message_boxes().empty(); }));
    EXPECT_EQ(app.ui().cell_text(ControlId::FullResultList, 0, ResultColumn::LinkState), "");
}

// Answering one warning lets its own check go on; the other box stays open and its check
// waits, until it too is answered.
TEST_F(LinkMenuTest, EachWarningReleasesOnlyItsOwnCheck) {
    add_row(server.add("/no-charset", G("<title>分享</title>")));
    ASSERT_TRUE(test::wait_until([&] { return shown_column(0).size() == 1; }));
    trigger_menu_item("全部验证");
    ASSERT_TRUE(test::wait_until([&] { return open_message_boxes().size() == 1; }));
    // The first box is the active window when the second warning comes.
    QMessageBox* first = open_message_boxes()[0];
    first->activateWindow();
    ASSERT_TRUE(test::wait_until([&] { return QApplication::activeWindow() == first; }));
    trigger_menu_item("全部验证");
    ASSERT_TRUE(test::wait_until([&] { return open_message_boxes().size() == 2; }));

    first->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(test::wait_until([&] { return app.threads().running_count() == 1; }));
    ASSERT_EQ(open_message_boxes().size(), 1u);  // the other box was not taken along
    open_message_boxes()[0]->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(test::wait_until([&] { return app.threads().running_count() == 0; }));
    EXPECT_EQ(app.ui().cell_text(ControlId::FullResultList, 0, ResultColumn::LinkState), "1");
}

// Closing the window while a check waits for a slow page ends the check at once.
TEST_F(LinkMenuTest, ClosingDuringACheckStopsIt) {
    add_row(server.add("/probe", "<meta charset=utf-8><title>x</title>"));
    add_row(server.add("/slow", "<title>x</title>", true));
    ASSERT_TRUE(test::wait_until([&] { return shown_column(0).size() == 2; }));  // the rows are shown
    app.ui().set_selection_from_view(ControlId::FullResultList, 1);
    trigger_menu_item("验证地址");
    ASSERT_TRUE(server.wait_for_held_request());
    window->close();
    EXPECT_EQ(app.threads().running_count(), 0u);
    EXPECT_EQ(server.waiting(), 1);  // the slow page was never answered
    EXPECT_EQ(app.ui().cell_text(ControlId::FullResultList, 1, ResultColumn::LinkState), "");
}

}  // namespace
}  // namespace tolvani
