// Sorting a result list by a header click: the view's order only; the store's rows,
// numbers and selection stay those of the rows as found.
#include <QHeaderView>
#include <QItemSelectionModel>

#include "base/codepage.h"
#include "tests/window/qt/control_mirror_fixture.h"
#include "window/qt/result_sort_model.h"

namespace tolvani {
namespace {

class ResultSortTest : public ControlMirrorTest {
  protected:
    void SetUp() override {
        ControlMirrorTest::SetUp();
        // 序号 past 9, so a text order would put "10" before "2".
        const char* titles[] = {"香蕉", "苹果", "Zebra", "apple", "橙子", "苹果", "b", "香蕉", "c", "d", "e"};
        for (int i = 0; i < 11; ++i) {
            ResultRow row{std::to_string(i + 1), utf8_to_gbk(titles[i]), "http://h/" + std::to_string(i), "",
                          ""};
            row.times = std::to_string((i * 7) % 12 + 1);
            ui.append_row(kList, row);
        }
        mirror.sync_now();
    }
    QString shown(int view_row, ResultColumn column) {
        return view.model()->index(view_row, static_cast<int>(column)).data().toString();
    }
    void click_header(ResultColumn column) {
        emit view.horizontalHeader()->sectionClicked(static_cast<int>(column));
    }
    std::vector<int> column_numbers(ResultColumn column) {
        std::vector<int> out;
        for (int r = 0; r < view.model()->rowCount(); ++r) out.push_back(shown(r, column).toInt());
        return out;
    }
};

TEST_F(ResultSortTest, HeaderClicksSortRisingThenFallingNumbersAsNumbers) {
    view.resize(800, 400);
    click_header(ResultColumn::Times);
    const std::vector<int> rising = column_numbers(ResultColumn::Times);
    EXPECT_TRUE(std::is_sorted(rising.begin(), rising.end()));
    click_header(ResultColumn::Times);
    const std::vector<int> falling = column_numbers(ResultColumn::Times);
    EXPECT_TRUE(std::is_sorted(falling.rbegin(), falling.rend()));

    click_header(ResultColumn::Number);
    EXPECT_EQ(column_numbers(ResultColumn::Number), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    click_header(ResultColumn::Number);
    EXPECT_EQ(shown(0, ResultColumn::Number), Q("11"));

    // Titles by their GBK text: Latin letters first (capitals before small ones), then the
    // common characters in pinyin order; equal titles keep the order they were found in.
    click_header(ResultColumn::Title);
    QStringList titles;
    for (int r = 0; r < view.model()->rowCount(); ++r) titles << shown(r, ResultColumn::Title);
    EXPECT_EQ(titles, (QStringList{Q("Zebra"), Q("apple"), Q("b"), Q("c"), Q("d"), Q("e"), Q("橙子"),
                                   Q("苹果"), Q("苹果"), Q("香蕉"), Q("香蕉")}));
    EXPECT_EQ(shown(7, ResultColumn::Number), Q("2"));
    EXPECT_EQ(shown(8, ResultColumn::Number), Q("6"));
    // The store is untouched.
    EXPECT_EQ(ui.cell_text(kList, 0, ResultColumn::Title), utf8_to_gbk("香蕉"));
}

TEST_F(ResultSortTest, SelectionAndNewRowsFollowTheSortedView) {
    view.sort_by(static_cast<int>(ResultColumn::Number), Qt::DescendingOrder);
    // The top row of the view is the store's last: selecting it selects that row.
    view.selectionModel()->select(view.model()->index(0, 0),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(ui.current_selection(kList), 10);
    // A row arriving while sorted takes its place in the order; the selection stays on its row.
    ResultRow row{"12", "new", "http://h/12", "", ""};
    ui.append_row(kList, row);
    mirror.sync_now();
    EXPECT_EQ(shown(0, ResultColumn::Number), Q("12"));
    EXPECT_EQ(ui.current_selection(kList), 10);
    EXPECT_EQ(view.selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(view.selectionModel()->selectedRows().value(0).row(), 1);
    // A click further down picks the row shown there, not the store's row of that index.
    view.selectionModel()->select(view.model()->index(5, 0),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    EXPECT_EQ(ui.cell_text(kList, ui.current_selection(kList), ResultColumn::Number), "7");
}

TEST_F(ResultSortTest, TitlesShowEveryCharacterAndFindsTheirPlaces) {
    ResultRow row{"12", utf8_to_gbk("表情 😀"), "http://h/e", "", ""};
    row.full_title = "表情 😀";
    row.sources = utf8_to_gbk("百度网盘、华为网盘");
    row.times = "2";
    row.places = utf8_to_gbk("百度网盘 第1页、华为网盘 第2页");
    ui.append_row(kList, row);
    mirror.sync_now();
    const QModelIndex title = model()->index(11, static_cast<int>(ResultColumn::Title));
    EXPECT_EQ(title.data().toString(), Q("表情 😀"));
    const QModelIndex times = model()->index(11, static_cast<int>(ResultColumn::Times));
    EXPECT_EQ(times.data(Qt::ToolTipRole).toString(), Q("找到 2 次：百度网盘 第1页、华为网盘 第2页"));
    EXPECT_EQ(model()->index(11, static_cast<int>(ResultColumn::Source)).data().toString(),
              Q("百度网盘、华为网盘"));
}

}  // namespace
}  // namespace tolvani
