// The main window grown and maximised: the result lists and their title column take the
// extra room, every other control keeps its place, nothing overlaps or leaves the client
// area, and back at the default size the window is exactly as the layout table draws it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QStyle>
#include <numeric>

#include "tests/app/qt/main_window_fixture.h"
#include "tests/support/qt_test_helpers.h"
#include "window/main_window_layout.h"
#include "window/qt/result_list_view.h"

namespace tolvani {
namespace {

constexpr QSize kDefault(681, 505);
constexpr int kTitle = static_cast<int>(ResultColumn::Title);
constexpr int kDefaultColumns[] = {45, 360, 200, 45, 60, 90, 40};

QRect place_in(const QWidget* window, const QWidget* w) {
    return {w->mapTo(window, QPoint(0, 0)), w->size()};
}

bool is_list(ControlId id) { return id == ControlId::FullResultList || id == ControlId::FilteredResultList; }

class MainWindowGrowthTest : public MainWindowTest {
  protected:
    ResultListView* list(ControlId id) { return get<ResultListView>(id); }

    // Every control but the lists stands where the table puts it; the lists fill the rest.
    void expect_laid_out_for(QSize client) {
        ASSERT_EQ(window_->size(), client);
        const QSize growth = client - kDefault;
        for (const ControlLayout& c : main_window_layout()) {
            SCOPED_TRACE(static_cast<int>(c.id));
            QRect expected(c.left, c.top, c.width, c.height);
            if (is_list(c.id)) expected.setSize(expected.size() + growth);
            EXPECT_EQ(window_->control(c.id)->geometry(), expected);
        }
        for (ControlId id : {ControlId::FullResultList, ControlId::FilteredResultList}) {
            // The title takes the growth that the columns beyond the default view leave.
            const ResultListView* view = list(id);
            const int title_growth = title_growth_for(view, growth.width());
            for (int c = 0; c < kResultColumnCount; ++c)
                EXPECT_EQ(view->columnWidth(c), kDefaultColumns[c] + (c == kTitle ? title_growth : 0));
            // Grown far enough, every column is in view, beside a scroll bar and the frame.
            if (title_growth > 0) {
                const int right =
                    std::accumulate(std::begin(kDefaultColumns), std::end(kDefaultColumns), 0) + title_growth;
                EXPECT_LE(right + 2 * view->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) +
                              view->style()->pixelMetric(QStyle::PM_ScrollBarExtent),
                          view->width());
            }
        }
    }

    // Inside the client area, and no two controls on one another: the two lists share a
    // place (one shows at a time), and the service boxes stand inside their group box.
    void expect_tidy() {
        const QRect client(QPoint(0, 0), window_->size());
        const QWidget* group = window_->control(ControlId::ServiceGroup);
        const QRect group_place = place_in(window_.get(), group);
        const auto layout = main_window_layout();
        for (std::size_t i = 0; i < layout.size(); ++i) {
            const QRect a = place_in(window_.get(), window_->control(layout[i].id));
            EXPECT_TRUE(client.contains(a)) << static_cast<int>(layout[i].id);
            for (std::size_t j = i + 1; j < layout.size(); ++j) {
                if (is_list(layout[i].id) && is_list(layout[j].id)) continue;
                const QRect b = place_in(window_.get(), window_->control(layout[j].id));
                const bool in_group = (layout[i].id == ControlId::ServiceGroup && group_place.contains(b)) ||
                                      (layout[j].id == ControlId::ServiceGroup && group_place.contains(a));
                if (in_group) continue;
                EXPECT_FALSE(a.intersects(b))
                    << static_cast<int>(layout[i].id) << " and " << static_cast<int>(layout[j].id);
            }
        }
    }
};

TEST_F(MainWindowGrowthTest, ResizableAndMaximisableButNeverSmallerThanTheDefault) {
    EXPECT_TRUE(window_->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window_->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(window_->minimumSize(), kDefault);
    EXPECT_GT(window_->maximumWidth(), 4000);
    EXPECT_GT(window_->maximumHeight(), 4000);
    window_->resize(400, 300);
    EXPECT_EQ(window_->size(), kDefault);
    expect_laid_out_for(kDefault);
}

TEST_F(MainWindowGrowthTest, ListsAndTitleColumnTakeTheRoomAndComeBackExactly) {
    window_->resize(1400, 900);
    expect_laid_out_for(QSize(1400, 900));
    expect_tidy();

    window_->resize(kDefault);
    expect_laid_out_for(kDefault);
    expect_tidy();
}

TEST_F(MainWindowGrowthTest, MaximisedFillsTheScreenAndRestoresToTheDefault) {
    window_->showMaximized();
    ASSERT_TRUE(test::wait_until([&] { return window_->isMaximized() && window_->size() != kDefault; }));
    const QSize maximised = window_->size();
    EXPECT_GT(maximised.width(), kDefault.width());
    EXPECT_GT(maximised.height(), kDefault.height());
    expect_laid_out_for(maximised);
    expect_tidy();

    window_->showNormal();
    ASSERT_TRUE(test::wait_until([&] { return !window_->isMaximized() && window_->size() == kDefault; }));
    expect_laid_out_for(kDefault);
}

TEST_F(MainWindowGrowthTest, TitleColumnTheUserSetGrowsWithTheWindowAndTheOthersStay) {
    auto* full = list(ControlId::FullResultList);
    full->setColumnWidth(kTitle, 250);
    full->setColumnWidth(2, 120);
    window_->resize(kDefault.width() + 300, kDefault.height());
    const int title_growth = title_growth_for(full, 300);
    ASSERT_GT(title_growth, 0);
    ASSERT_LT(title_growth, 300);  // part of it brought the last columns into view
    EXPECT_EQ(full->columnWidth(kTitle), 250 + title_growth);
    EXPECT_EQ(full->columnWidth(2), 120);
    EXPECT_EQ(list(ControlId::FilteredResultList)->columnWidth(kTitle), 360 + title_growth);
    window_->resize(kDefault);
    EXPECT_EQ(full->columnWidth(kTitle), 250);
}

}  // namespace
}  // namespace tolvani
