#include "window/qt/result_list_view.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>
#include <optional>

#include "window/qt/result_list_model.h"

namespace tolvani {

namespace {

// The list's vertical scroll bar, repainted only when what it shows changes. While a search
// appends rows below a full list, each sync widens the range and the page, but the slider
// stays at the top at its shortest: a repaint would draw the same pixels (and the toolkit's
// raster engine hands the groove's fills to its thread pool and waits, every time).
class QuietScrollBar final : public QScrollBar {
  public:
    using QScrollBar::QScrollBar;

  protected:
    void sliderChange(SliderChange change) override {
        if (drawn_ && look() == *drawn_) return;
        QScrollBar::sliderChange(change);
    }

    void paintEvent(QPaintEvent* event) override {
        drawn_ = look();
        QScrollBar::paintEvent(event);
    }

  private:
    // What a change of range, steps or value can alter in the picture: the slider's place and
    // length, and whether the arrows at either end can still move it.
    struct Look {
        QRect slider;
        bool at_start = false;
        bool at_end = false;
        bool operator==(const Look&) const = default;
    };

    Look look() const {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
                value() == minimum(), value() == maximum()};
    }

    std::optional<Look> drawn_;  // as last painted
};

}  // namespace

ResultListView::ResultListView(QWidget* parent) : QTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setShowGrid(true);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setDragEnabled(false);
    setMouseTracking(false);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBar(new QuietScrollBar(Qt::Vertical, this));

    // Black on white; like a Windows report view, the selection shows only with the focus.
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    setPalette(p);

    QHeaderView* header = horizontalHeader();
    header->setSectionsMovable(false);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);  // until the list is sorted
    connect(header, &QHeaderView::sectionClicked, this, [this, header](int column) {
        const bool rising_now = header->isSortIndicatorShown() && header->sortIndicatorSection() == column &&
                                header->sortIndicatorOrder() == Qt::AscendingOrder;
        sort_by(column, rising_now ? Qt::DescendingOrder : Qt::AscendingOrder);
    });
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setSectionResizeMode(QHeaderView::Interactive);

    // Like a Windows report view, the list draws its text without kerning or ligatures
    // (scripts that need shaping still get it). That spares shaping every cell again at
    // every paint, which was most of what a paint of the list cost.
    QFont unshaped;  // only the strategy is set: the rest still comes from the window
    unshaped.setStyleStrategy(QFont::StyleStrategy(font().styleStrategy() | QFont::PreferNoShaping));
    setFont(unshaped);

    // Fixed row heights keep a list of 100,000 rows cheap to lay out.
    QHeaderView* rows = verticalHeader();
    rows->setVisible(false);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(fontMetrics().height() + 4);
}

void ResultListView::setModel(QAbstractItemModel* model) {
    QTableView::setModel(model);
    if (!model) return;
    // Connected after the view's own headers, so these run around the vertical header's
    // handling of the same insertion.
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex& parent, int first, int) {
                if (!parent.isValid()) rows_about_to_be_appended(first);
            });
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { rows_appended(last - first + 1); });
    for (int c = 0; c < kResultColumnCount && c < model->columnCount(); ++c)
        setColumnWidth(c, ResultListModel::kColumnWidths[c]);
}

void ResultListView::rows_about_to_be_appended(int first) {
    // Appended, and some row reaches the viewport's last line: what is shown stays as it is.
    const bool appended = model() && first == model()->rowCount();
    appending_out_of_view_ = appended && isVisible() && rowAt(viewport()->height() - 1) >= 0;
    // The vertical header still counts the new rows; only its announcement of the new count,
    // which makes the table lay out and repaint everything, is held back.
    if (appending_out_of_view_) verticalHeader()->blockSignals(true);
}

void ResultListView::rows_appended(int count) {
    if (!appending_out_of_view_) return;
    appending_out_of_view_ = false;
    verticalHeader()->blockSignals(false);
    QScrollBar* bar = verticalScrollBar();
    if (verticalScrollMode() != QAbstractItemView::ScrollPerItem || !bar->isVisible() ||
        bar->maximum() <= 0) {
        updateGeometries();  // the scroll bar takes in the new rows, and shows if it must
        return;
    }
    // Scrolling by rows, with every row as high as the next and the viewport as it was, the
    // range the table would work out grows by the rows appended, and nothing else of its
    // layout changes. Laying it all out again would also raise both scroll bars over the
    // viewport, which repaints them, and a wider range that the scroll bar shows already
    // needs no new layout of the scroll area: its range alone is set, quietly.
    const QSignalBlocker quiet(bar);
    bar->setRange(bar->minimum(), bar->maximum() + count);
}

void ResultListView::mousePressEvent(QMouseEvent* event) {
    // A click below the last row keeps the current row, as a report view does, so that a
    // double click there still acts on it.
    if (!indexAt(event->position().toPoint()).isValid()) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void ResultListView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) emit double_clicked();
}

void ResultListView::keyPressEvent(QKeyEvent* event) {
    const bool menu_key = event->key() == Qt::Key_Menu ||
                          (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
    if (menu_key) {
        // Below the current row's first cell, or at the top of the list when none is current.
        const int row = selected_row();
        const QRect cell = row >= 0 && model() ? visualRect(model()->index(row, 0)) : QRect();
        const QPoint at = cell.isValid() ? cell.bottomLeft() : QPoint(0, 0);
        emit menu_key_pressed(viewport()->mapToGlobal(at));
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit enter_pressed();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void ResultListView::sort_by(int column, Qt::SortOrder order) {
    if (!model()) return;
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(column, order);
    model()->sort(column, order);
}

int ResultListView::selected_row() const {
    const QItemSelectionModel* selection = selectionModel();
    if (!selection) return -1;
    int row = -1;
    for (const QModelIndex& index : selection->selectedRows())
        if (row < 0 || index.row() < row) row = index.row();
    return row;
}

}  // namespace tolvani
