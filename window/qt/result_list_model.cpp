/*
 * Serves the store's result rows to Qt views as a seven-column table and replays the list's change
 * events onto them. apply() counts runs of inserts in staged_ and announces each run as one
 * insertion through flush_staged(), both before any removal and at the end, so that a Remove's
 * index matches rows_. It then copies in the updated rows and widens a single changed range, which
 * flush_changed() emits once. data() converts GBK text to UTF-8 only for the cell that is asked
 * for, and it picks the colour, strike-out and tooltip from the row's link state.
 */
#include "window/qt/result_list_model.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <algorithm>

#include "base/codepage.h"
#include "results/finds.h"
#include "window/qt/display_text.h"

namespace tolvani {

namespace {

const char* const kColumnTitles[kResultColumnCount] = {"序号",   "名称", "地址", "存在",
                                                       "提取码", "来源", "次数"};

// A cell's text as the list shows it: the title with every character the page gave.
std::string cell_utf8(const SharedRow& row, ResultColumn column) {
    // A non-empty full title is returned as it is, with no GBK conversion; every other cell is
    // converted from GBK.
    if (column == ResultColumn::Title && !row.full_title().empty()) return std::string(row.full_title());
    return gbk_to_utf8(row.cell(column));
}

bool valid_column(int column) { return column >= 0 && column < kResultColumnCount; }

}  // namespace

int ResultListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ResultListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kResultColumnCount;
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
    // Rows past the end and columns outside 0..kResultColumnCount-1 give an empty QVariant, so an
    // index a view still holds cannot read past rows_.
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size()) || !valid_column(index.column()))
        return {};
    const SharedRow& row = rows_[static_cast<std::size_t>(index.row())];
    const auto column = static_cast<ResultColumn>(index.column());
    switch (role) {
        case Qt::ToolTipRole:
            // The state cell says why the check found what it found; the source and count
            // cells, where each find came from.
            if (column == ResultColumn::LinkState && !row.link_note().empty())
                return QString::fromStdString(gbk_to_utf8(row.link_note()));
            if ((column == ResultColumn::Source || column == ResultColumn::Times) && !row.times().empty())
                return QString::fromStdString(finds_tooltip(row.times(), row.places()));
            // A cell with no note and no finds behind it gets its own display text as its tooltip.
            [[fallthrough]];
        case Qt::DisplayRole:
            return display_text(cell_utf8(row, column));
        case Qt::ForegroundRole:
            // Link state at a glance: gone rows greyed, live rows green.
            switch (row.state()) {
                case LinkState::Gone:
                    return QBrush(QColor(0x90, 0x90, 0x90));
                case LinkState::Exists:
                    return QBrush(QColor(0x1a, 0x7f, 0x37));
                case LinkState::Unknown:
                    return QBrush(QColor(0xb3, 0x5c, 0x00));  // amber: not known either way
                case LinkState::Unchecked:
                    // Unchecked rows get an empty variant, so they keep the view's default text
                    // colour.
                    break;
            }
            return {};
        case Qt::FontRole:
            // Only the title cell of a gone row is struck out; the other cells keep the default
            // font.
            if (column == ResultColumn::Title && row.state() == LinkState::Gone) {
                QFont font;
                font.setStrikeOut(true);
                return font;
            }
            return {};
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        default:
            return {};
    }
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || !valid_column(section)) return {};
    if (role == Qt::DisplayRole) return QString::fromUtf8(kColumnTitles[section]);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

Qt::ItemFlags ResultListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

const SharedRow* ResultListModel::row_at(int row) const {
    return row >= 0 && row < static_cast<int>(rows_.size()) ? &rows_[static_cast<std::size_t>(row)] : nullptr;
}

Text ResultListModel::cell(int row, ResultColumn column) const {
    if (row < 0 || row >= static_cast<int>(rows_.size()) || !valid_column(static_cast<int>(column)))
        return {};
    return Text(rows_[static_cast<std::size_t>(row)].cell(column));
}

void ResultListModel::apply(const std::vector<ListEvent>& events, std::vector<RowUpdate>& updates) {
    for (const ListEvent& e : events) {
        switch (e.kind) {
            case ListEvent::Kind::Insert:
                // An Insert's row is not read: staged rows are always appended at the end, empty,
                // and filled by the updates after the events.
                ++staged_;
                break;
            case ListEvent::Kind::Remove:
                // Pending inserts are announced first, so rows_ already holds every row this index
                // may refer to; an index outside the list is ignored.
                flush_staged();
                if (e.row < 0 || e.row >= static_cast<int>(rows_.size())) break;
                beginRemoveRows({}, e.row, e.row);
                rows_.erase(rows_.begin() + e.row);
                endRemoveRows();
                break;
            case ListEvent::Kind::Clear:
                // Inserts staged before a Clear are dropped, because the reset empties the list
                // anyway.
                staged_ = 0;
                beginResetModel();
                rows_.clear();
                rows_.shrink_to_fit();
                endResetModel();
                break;
        }
    }
    flush_staged();
    for (RowUpdate& u : updates) {
        if (u.row < 0 || u.row >= static_cast<int>(rows_.size())) continue;
        // Updates are applied after all events, so their rows index the final list; the range
        // spans the lowest to the highest updated row, e.g. updates to rows 3 and 90 make one
        // dataChanged for rows 3..90.
        rows_[u.row] = std::move(u.cells);
        changed_first_ = changed_first_ < 0 ? u.row : std::min(changed_first_, u.row);
        changed_last_ = std::max(changed_last_, u.row);
    }
    flush_changed();
}

void ResultListModel::flush_staged() {
    if (staged_ == 0) return;
    const int first = static_cast<int>(rows_.size());
    // For example, with 10 rows and 3 staged, the views are told of rows 10..12 before the vector
    // grows to 13.
    beginInsertRows({}, first, first + staged_ - 1);
    rows_.resize(rows_.size() + staged_);
    endInsertRows();
    staged_ = 0;
}

void ResultListModel::flush_changed() {
    if (changed_first_ < 0) return;
    // The range covers every column of the changed rows, and resetting it to -1 lets the next
    // apply() start a new range.
    emit dataChanged(index(changed_first_, 0), index(changed_last_, kResultColumnCount - 1));
    changed_first_ = changed_last_ = -1;
}

}  // namespace tolvani
