#pragma once
// The Qt mirror of one result list: the store's rows behind a table model. The rows are
// the store's own SharedRow blocks, so a listed row's texts exist once in the program.
// Texts stay GBK here and are converted only for the cells a view asks for.

#include <QAbstractTableModel>
#include <vector>

#include "window/control_services.h"

namespace tolvani {

class ResultListModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Replays the list's row changes in the order they happened, then takes the new
    // contents of the changed rows. Runs of appended rows reach the views as one
    // insertion, contents as one dataChanged.
    void apply(const std::vector<ListEvent>& events, std::vector<RowUpdate>& updates);

    // GBK text of a cell; "" outside the list.
    Text cell(int row, ResultColumn column) const;

    // The row at a model row; nullptr outside the list.
    const SharedRow* row_at(int row) const;

    static constexpr int kColumnWidths[kResultColumnCount] = {45, 360, 200, 45, 60, 90, 40};

  private:
    void flush_staged();
    void flush_changed();

    std::vector<SharedRow> rows_;
    int staged_ = 0;  // rows appended during apply(), not yet announced
    int changed_first_ = -1;
    int changed_last_ = -1;
};

}  // namespace tolvani
