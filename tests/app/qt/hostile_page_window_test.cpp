// The real window stays responsive while a search worker takes in a 10 MB result page of
// 10,000 results: the GUI thread keeps running timers and queued calls meanwhile, and the
// rows all arrive in the window.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "app/qt/main_window.h"
#include "core/app.h"
#include "tests/support/qt_test_helpers.h"
#include "tests/support/temp_dir.h"
#include "tools/standin/standin_engine.h"
#include "window/qt/qt_desktop_services.h"
#include "window/qt/result_list_view.h"

namespace tolvani {
namespace {

constexpr int kBlocks = 10000;

std::string ten_megabyte_page() {
    const std::string filler = "<p>" + std::string(1000, 'z') + "</p>\n";
    std::string page = "<html><head><meta charset=\"utf-8\"></head><body>\n";
    for (int i = 1; i <= kBlocks; ++i)
        page += "<a sogou_preview_title=\"<em>资源</em>" + std::to_string(i) +
                "\" sogou_preview_link=\"http://h/" + std::to_string(i) + "\">x</a>\n" + filler;
    return page + "</body></html>\n";
}

class HostilePageWindowTest : public ::testing::Test {
  protected:
    HostilePageWindowTest() : previous_dir_(std::filesystem::current_path()), engine_(config()) {
        std::filesystem::current_path(dir_.path());
        qputenv("TOLVANI_RUN_DIR", QByteArray::fromStdString(dir_.path().string()));
    }
    ~HostilePageWindowTest() override {
        window_.reset();
        qunsetenv("TOLVANI_SEARCH_HOST");
        qunsetenv("TOLVANI_RUN_DIR");
        std::filesystem::current_path(previous_dir_);
    }

    standin::Config config() {
        standin::Config config;
        config.override_page = [this](const standin::Query&) -> std::optional<std::string> { return page_; };
        return config;
    }

    void SetUp() override {
        const int port = engine_.start();
        ASSERT_GT(port, 0);
        qputenv("TOLVANI_SEARCH_HOST", QByteArray::fromStdString("127.0.0.1:" + std::to_string(port)));
        window_ = std::make_unique<MainWindow>(app_, desktop_);
        window_->show();
    }

    template <class W>
    W* get(ControlId id) {
        return qobject_cast<W*>(window_->control(id));
    }

    const std::string page_ = ten_megabyte_page();
    test::TempDir dir_;
    std::filesystem::path previous_dir_;
    standin::Engine engine_;
    QtDesktopServices desktop_;
    App app_{&desktop_};
    std::unique_ptr<MainWindow> window_;
};

TEST_F(HostilePageWindowTest, WindowKeepsHandlingEventsWhileTheWorkerTakesInTheRows) {
    ASSERT_GE(page_.size(), 10u * 1000 * 1000);
    get<QCheckBox>(ControlId::HuaweiBox)->click();
    auto* pages = get<QLineEdit>(ControlId::PageCountBox);
    pages->setFocus();
    pages->selectAll();
    test::type_text(pages, QStringLiteral("1"));
    test::type_text(get<QLineEdit>(ControlId::KeywordBox), QStringLiteral("big"));

    // The window's first paint (the fonts for every caption) is done before the search: under
    // a sanitizer it can take longer than the whole search, and it is not the worker's doing.
    window_->grab();
    QCoreApplication::processEvents();

    // Counted only while the worker runs: the GUI thread was free to handle them then.
    int ticks_while_searching = 0;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (app_.threads().running_count() > 0) ++ticks_while_searching;
    });
    timer.start();

    get<QPushButton>(ControlId::SearchButton)->click();
    ASSERT_EQ(app_.threads().running_count(), 1u);
    bool queued_call_ran = false;
    QMetaObject::invokeMethod(
        window_.get(), [&] { queued_call_ran = true; }, Qt::QueuedConnection);
    // A generous bound: the call has to come through while the page is being worked on.
    EXPECT_TRUE(test::wait_until([&] { return queued_call_ran; }, 10000));

    auto* view = get<ResultListView>(ControlId::FullResultList);
    ASSERT_TRUE(test::wait_until([&] { return view->model()->rowCount() == kBlocks; }, 60000));
    ASSERT_TRUE(test::wait_until([&] { return app_.threads().running_count() == 0; }, 60000));
    EXPECT_GT(ticks_while_searching, 0);
    ASSERT_TRUE(test::wait_until([&] {
        return get<QLabel>(ControlId::CountLabel)->text() ==
               QString::fromUtf8("资源数：") + QString::number(kBlocks);
    }));
    EXPECT_EQ(view->model()->index(kBlocks - 1, 0).data().toString(), QString::number(kBlocks));
    EXPECT_EQ(view->model()->index(kBlocks - 1, 1).data().toString(),
              QString::fromUtf8("资源") + QString::number(kBlocks));
    EXPECT_EQ(view->model()->index(0, 2).data().toString(), QStringLiteral("http://h/1"));
}

}  // namespace
}  // namespace tolvani
