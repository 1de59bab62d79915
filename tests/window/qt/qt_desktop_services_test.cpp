// The desktop services' hop to the GUI thread: a worker waits for its call, and is let go
// when closing begins or when it is asked to stop; a call given up on never runs.
#include <gtest/gtest.h>

#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <atomic>

#include "base/threads.h"
#include "tests/support/gbk_literal.h"
#include "tests/support/qt_test_helpers.h"
#include "window/control_services.h"
#include "window/qt/qt_desktop_services.h"

namespace tolvani {
namespace {

using test::G;

QString Q(const char* utf8_text) { return QString::fromUtf8(utf8_text); }

TEST(QtDesktopServicesTest, WorkerMessageBoxWaitsForTheUserAndReturnsWhenAnswered) {
    QtDesktopServices desktop;
    ControlServices ui(&desktop);
    test::ModalAnswerer answerer;
    std::atomic<bool> returned{false};
    ThreadGroup threads;
    threads.start([&] {
        ui.message_box(G("复制成功！"));
        ui.message_box(G("正文"), G("标题"));
        returned = true;
    });
    ASSERT_TRUE(test::wait_until([&] { return returned.load(); }));
    threads.stop_and_join();
    ASSERT_EQ(answerer.boxes().size(), 2u);
    EXPECT_EQ(answerer.boxes()[0].text, Q("复制成功！"));
    EXPECT_EQ(answerer.boxes()[0].title, Q("信息："));
    EXPECT_EQ(answerer.boxes()[1].text, Q("正文"));
    EXPECT_EQ(answerer.boxes()[1].title, Q("标题"));
}

// The GUI thread never serves the call here, as when it is busy closing the window.
TEST(QtDesktopServicesTest, CloseReleasesABlockedWorkerAndTheCallNeverRuns) {
    QtDesktopServices desktop;
    std::atomic<int> ran{0};
    std::atomic<int> result{-1};
    ThreadGroup threads;
    threads.start([&] { result = desktop.run_on_gui([&] { ++ran; }) ? 1 : 0; });
    QThread::msleep(20);  // the worker posts its call and waits
    desktop.close();
    threads.stop_and_join();  // would hang if the close did not release the worker
    EXPECT_EQ(result.load(), 0);

    QCoreApplication::processEvents();  // the posted call comes up now: it must do nothing
    EXPECT_EQ(ran.load(), 0);

    // After closing, calls return at once, on any thread, without a box.
    desktop.message_box(G("不应出现"), G("信息："));
    EXPECT_FALSE(desktop.run_on_gui([&] { ++ran; }));
    EXPECT_EQ(ran.load(), 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(QtDesktopServicesTest, StopRequestReleasesABlockedWorker) {
    QtDesktopServices desktop;
    std::atomic<int> ran{0};
    std::atomic<int> result{-1};
    {
        ThreadGroup threads;
        threads.start([&] { result = desktop.run_on_gui([&] { ++ran; }) ? 1 : 0; });
        QThread::msleep(20);
        threads.stop_and_join();
    }
    EXPECT_EQ(result.load(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(ran.load(), 0);
    EXPECT_FALSE(desktop.closed());  // only that caller gave up

    // The hop still works for the next caller.
    ThreadGroup threads;
    threads.start([&] { result = desktop.run_on_gui([&] { ++ran; }) ? 1 : 0; });
    ASSERT_TRUE(test::wait_until([&] { return result.load() == 1; }));
    EXPECT_EQ(ran.load(), 1);
}

TEST(QtDesktopServicesTest, ClosingEndsAnOpenBoxAndTheWorkerWaitingOnIt) {
    QtDesktopServices desktop;
    std::atomic<bool> returned{false};
    ThreadGroup threads;
    threads.start([&] {
        desktop.message_box(G("等待"), G("信息："));
        returned = true;
    });
    // A background thread's box is not modal: the window's own event loop runs the close.
    QPointer<QMessageBox> box;
    ASSERT_TRUE(
        test::wait_until([&] { return (box = test::ModalAnswerer::first_open_message_box()) != nullptr; }));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(returned.load());  // the worker waits on its box
    desktop.close();
    ASSERT_TRUE(test::wait_until([&] { return returned.load() && (!box || !box->isVisible()); }));
}

TEST(QtDesktopServicesTest, LoadWindowIsModalUntilDestroyWindow) {
    QtDesktopServices desktop;
    int made = 0;
    QPointer<QDialog> shown;
    desktop.set_window_factory(WindowId::OtherSites, [&] {
        ++made;
        auto dialog = std::make_unique<QDialog>();
        shown = dialog.get();
        return dialog;
    });
    QTimer::singleShot(20, [&] {
        EXPECT_EQ(QApplication::activeModalWidget(), shown.data());
        desktop.load_window(WindowId::OtherSites);  // already open: no second window
        desktop.destroy_window(WindowId::OtherSites);
    });
    desktop.load_window(WindowId::OtherSites);  // returns once destroy_window closed it
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(shown.isNull());  // the window is gone once closed
}

}  // namespace
}  // namespace tolvani

namespace tolvani {
namespace {

// The save dialog of "导出为…": what the user picks decides the form, the name's own ending
// first; a cancel gives nothing.
TEST(QtDesktopServicesTest, ExportDialogGivesTheFileAndTheFormChosen) {
#if defined(__SANITIZE_THREAD__)
    // The dialog's file list is read on a thread of Qt's own that hands its findings over
    // under locks ThreadSanitizer cannot see, in functions without symbols.
    GTEST_SKIP() << "Qt's file-information thread is not checked under ThreadSanitizer";
#endif
    QtDesktopServices desktop;
    struct Pick {
        QString filter_start;  // the filter chosen, by its start ("" leaves the first)
        QString name;
        std::optional<ExportFormat> format;
        QString file_name;  // as given back
    };
    const Pick picks[] = {
        {"", "out", ExportFormat::Csv, "out.csv"},  // the chosen filter's ending is added
        {"JSON", "out", ExportFormat::JsonLines, "out.jsonl"},
        {Q("文本"), "out", ExportFormat::GbkText, "out.txt"},
        {"", "named.jsonl", ExportFormat::JsonLines, "named.jsonl"},  // the name's ending wins
        {"", "", std::nullopt, ""},                                   // cancelled
    };
    for (const Pick& pick : picks) {
        SCOPED_TRACE(pick.name.toStdString());
        QTimer::singleShot(50, [&pick] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            if (pick.name.isEmpty()) return dialog->reject();
            for (const QString& filter : dialog->nameFilters())
                if (!pick.filter_start.isEmpty() && filter.startsWith(pick.filter_start)) {
                    dialog->selectNameFilter(filter);
                    emit dialog->filterSelected(filter);
                }
            // Typed into the name box, as the user does.
            auto* name_box = dialog->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name_box, nullptr);
            name_box->setText(pick.name);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        const std::optional<ExportChoice> choice =
            desktop.choose_export_file(std::filesystem::temp_directory_path() / "x.csv");
        ASSERT_EQ(choice.has_value(), pick.format.has_value());
        if (!choice) continue;
        EXPECT_EQ(choice->format, *pick.format);
        EXPECT_EQ(QString::fromStdString(choice->file.filename().string()), pick.file_name);
    }
}

}  // namespace
}  // namespace tolvani
