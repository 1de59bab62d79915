#pragma once
// The view of a result list: a report with a header, grid lines and whole-row single
// selection; no editing, no sorting, no dragging of columns.

#include <QTableView>

namespace tolvani {

class ResultListView final : public QTableView {
    Q_OBJECT
  public:
    explicit ResultListView(QWidget* parent = nullptr);

    // Sets the model and the column widths that go with it.
    void setModel(QAbstractItemModel* model) override;

    // First selected row, -1 when none.
    int selected_row() const;
};

}  // namespace tolvani
