#pragma once
// The control mirror tests' fixture: a store, its mirror and a result list view bound to it.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QString>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "window/qt/control_mirror.h"
#include "window/qt/result_list_model.h"
#include "window/qt/result_list_view.h"

namespace tolvani {

inline constexpr ControlId kList = ControlId::FullResultList;

inline QString Q(const char* utf8_text) { return QString::fromUtf8(utf8_text); }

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

}  // namespace tolvani
