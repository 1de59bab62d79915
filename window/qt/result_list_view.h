#pragma once
// The view of a result list: a report with a header, grid lines and whole-row single
// selection; no editing, no dragging of columns. A click on a column's header sorts the
// list by it, rising; a second click, falling.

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

    // Shows the rows in the order of column (the model decides what that order is).
    void sort_by(int column, Qt::SortOrder order);

  signals:
    // A double click anywhere in the list, on a row or below the last one.
    void double_clicked();
    // Enter or Return on the list.
    void enter_pressed();
    // The Menu key or Shift+F10: the menu belongs at `global`, by the current row.
    void menu_key_pressed(QPoint global);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // Rows appended below a full viewport change only the scroll bar: the view is told
    // nothing that would lay out and repaint every visible row.
    void rows_about_to_be_appended(int first);
    void rows_appended(int count);
    bool appending_out_of_view_ = false;
};

}  // namespace tolvani
