#pragma once
// The main window tests' fixture: a shown window over a scratch folder, never the real engine.

#include <gtest/gtest.h>

#include <QString>
#include <QStyle>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <memory>

#include "app/qt/main_window.h"
#include "core/app.h"
#include "tests/support/temp_dir.h"
#include "window/qt/qt_desktop_services.h"

namespace tolvani {

inline QString Q(const char* utf8_text) { return QString::fromUtf8(utf8_text); }

// How much of a list's growth its title column takes: what is left once the columns that
// stand beyond the right edge at the default size (the list's 673 pixels less its frame and
// scroll bar) are in view.
inline int title_growth_for(const QWidget* list, int growth) {
    const int columns = 45 + 360 + 200 + 45 + 60 + 90 + 40;
    const int beyond = columns + 2 * list->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) +
                       list->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 673;
    return std::max(0, growth - std::max(0, beyond));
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
        for (int i = 1; i <= kServiceCount; ++i) n += app_.worker_thread(i).running() ? 1 : 0;
        return n;
    }

    test::TempDir dir_;
    std::filesystem::path previous_dir_;
    QtDesktopServices desktop_;
    App app_{&desktop_};
    std::unique_ptr<MainWindow> window_;
};

}  // namespace tolvani
