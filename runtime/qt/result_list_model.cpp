/*
 * Holds the result table's rows for Qt views and applies batches of list events to them. apply
 * stages inserted rows and gathers edits to shown rows, so a run of inserts and edits reaches
 * views as one dataChanged and one row insertion; both are flushed again before each Remove.
 * rowCount, data and cell read only rows_, the rows already announced to views.
 */
#include "runtime/qt/result_list_model.h"

#include <algorithm>

#include "runtime/codepage.h"

namespace tolvani {

namespace {

const char* const kColumnTitles[kResultColumns] = {"序号", "名称", "地址", "存在"};

}  // namespace

int ResultListModel::rowCount(const QModelIndex& parent) const {
    // A flat table: no item has children, so only the invisible root reports rows.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ResultListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kResultColumns;
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size()) || index.column() >= kResultColumns)
        return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            // Both roles show the cell's Text converted by utf8 into a QString, so a tooltip
            // repeats the cell in full.
            return QString::fromStdString(utf8(rows_[index.row()][index.column()]));
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        default:
            return {};
    }
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kResultColumns) return {};
    if (role == Qt::DisplayRole) return QString::fromUtf8(kColumnTitles[section]);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

Qt::ItemFlags ResultListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

Text ResultListModel::cell(int row, int column) const {
    // An out-of-range row or column gives an empty Text instead of failing.
    if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 || column >= kResultColumns) return {};
    return rows_[row][column];
}

void ResultListModel::apply(const std::vector<ListEvent>& events) {
    for (const ListEvent& e : events) {
        // Rows at index announced or above live only in staged_, and views do not know them yet.
        // With 3 shown and 2 staged rows, total is 5, and a SetCell on row 4 writes staged_[1]
        // without any change notice.
        const int announced = static_cast<int>(rows_.size());
        const int total = announced + static_cast<int>(staged_.size());
        switch (e.kind) {
            case ListEvent::Kind::Insert:
                staged_.emplace_back();
                break;
            case ListEvent::Kind::SetCell:
                if (e.row < 0 || e.row >= total || e.column < 0 || e.column >= kResultColumns) break;
                if (e.row >= announced) {
                    staged_[e.row - announced][e.column] = e.text;
                } else {
                    rows_[e.row][e.column] = e.text;
                    // Edits to shown rows widen one span from the lowest to the highest row
                    // touched, which is reported later as a single dataChanged.
                    changed_first_ = changed_first_ < 0 ? e.row : std::min(changed_first_, e.row);
                    changed_last_ = std::max(changed_last_, e.row);
                }
                break;
            case ListEvent::Kind::Remove:
                if (e.row < 0 || e.row >= total) break;
                // Pending edits and staged rows are announced first, so the removed index names a
                // row views know; e.row may be a staged one.
                flush_changed();
                flush_staged();
                beginRemoveRows({}, e.row, e.row);
                rows_.erase(rows_.begin() + e.row);
                endRemoveRows();
                break;
            case ListEvent::Kind::Clear:
                staged_.clear();
                // The edit span is dropped too: a dataChanged for rows the reset deletes would
                // name indexes that no longer exist.
                changed_first_ = changed_last_ = -1;
                beginResetModel();
                rows_.clear();
                rows_.shrink_to_fit();
                endResetModel();
                break;
        }
    }
    // The edit span only covers rows announced before the staged ones, so it is reported before
    // they are appended.
    flush_changed();
    flush_staged();
}

void ResultListModel::flush_staged() {
    if (staged_.empty()) return;
    const int first = static_cast<int>(rows_.size());
    beginInsertRows({}, first, first + static_cast<int>(staged_.size()) - 1);
    rows_.insert(rows_.end(), std::make_move_iterator(staged_.begin()),
                 std::make_move_iterator(staged_.end()));
    endInsertRows();
    staged_.clear();
}

void ResultListModel::flush_changed() {
    if (changed_first_ < 0) return;
    emit dataChanged(index(changed_first_, 0), index(changed_last_, kResultColumns - 1), {Qt::DisplayRole});
    changed_first_ = changed_last_ = -1;
}

}  // namespace tolvani
