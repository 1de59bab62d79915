#include "window/qt/result_sort_model.h"

#include "window/qt/result_list_model.h"

namespace tolvani {

namespace {

bool is_number_column(ResultColumn column) {
    return column == ResultColumn::Number || column == ResultColumn::Times;
}

// A cell of digits as a number; a cell that is none sorts before every number.
long long number_of(std::string_view text) {
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return -1;
    long long value = 0;
    for (char c : text) value = value * 10 + (c - '0');
    return value;
}

}  // namespace

ResultSortModel::ResultSortModel(ResultListModel* rows, QObject* parent)
    : QSortFilterProxyModel(parent), rows_(rows) {
    setSourceModel(rows);
    // Rows that arrive while a column orders the list take their place in that order.
    setDynamicSortFilter(true);
}

int ResultSortModel::store_row(int view_row) const {
    if (view_row < 0 || view_row >= rowCount()) return -1;
    return mapToSource(index(view_row, 0)).row();
}

int ResultSortModel::view_row(int store_row) const {
    if (store_row < 0 || store_row >= rows_->rowCount()) return -1;
    return mapFromSource(rows_->index(store_row, 0)).row();
}

bool ResultSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const SharedRow* a = rows_->row_at(left.row());
    const SharedRow* b = rows_->row_at(right.row());
    if (!a || !b) return a < b;
    const auto column = static_cast<ResultColumn>(left.column());
    if (is_number_column(column)) {
        const long long x = number_of(a->cell(column));
        const long long y = number_of(b->cell(column));
        if (x != y) return x < y;
    } else if (const int order = a->cell(column).compare(b->cell(column)); order != 0) {
        return order < 0;
    }
    return left.row() < right.row();  // equal cells keep the order they were found in
}

}  // namespace tolvani
