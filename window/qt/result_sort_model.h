#pragma once
// The order a result list is shown in: the store's order until the user clicks a column's
// header, then that column's, rising or falling. Numbers (序号, 次数) sort as numbers;
// the other columns by their GBK texts, which puts the common Chinese characters in
// pinyin order. Sorting only changes what the view shows: the store, the running numbers
// and every command keep the rows in the order they were found.

#include <QSortFilterProxyModel>

namespace tolvani {

class ResultListModel;

class ResultSortModel final : public QSortFilterProxyModel {
    Q_OBJECT
  public:
    explicit ResultSortModel(ResultListModel* rows, QObject* parent = nullptr);

    // The store's row shown at view row `row`, and back; -1 outside the list.
    int store_row(int view_row) const;
    int view_row(int store_row) const;

  protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

  private:
    ResultListModel* rows_;
};

}  // namespace tolvani
