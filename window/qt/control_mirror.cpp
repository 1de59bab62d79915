/*
 * Mirrors the control store into the Qt widgets and feeds user input back. A store change fires a
 * listener on any thread, which posts schedule_sync to the GUI thread through the shared Hook.
 * schedule_sync allows at most one sync_now per kSyncIntervalMs, and sync_now applies take_changes
 * to the two list models and the bound widgets. Widget signals write straight to the store;
 * apply_properties blocks those signals and syncing_ mutes selection echoes, so stored state is
 * never written back as input. stop() must run before the store goes away, and the destructor
 * calls it.
 */
#include "window/qt/control_mirror.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <mutex>

#include "base/codepage.h"
#include "window/qt/result_list_model.h"
#include "window/qt/result_list_view.h"
#include "window/qt/result_sort_model.h"

namespace tolvani {

namespace {

// Slot 0 is the full list and every other id maps to slot 1; callers check is_result_list first,
// so slot 1 means the filtered list.
int list_slot(ControlId list) { return list == ControlId::FullResultList ? 0 : 1; }

QString to_qt(const Text& gbk_text) { return QString::fromStdString(gbk_to_utf8(gbk_text)); }

Text from_qt(const QString& s) { return utf8_to_gbk(s.toStdString()); }

// Multi-line edit boxes keep CR LF line breaks in the store, as typed on Windows.
QString to_plain_text(const Text& gbk_text) {
    QString s = to_qt(gbk_text);
    // CR LF is replaced first so it becomes a single LF, then any lone CR: "a\r\nb\rc" becomes
    // "a\nb\nc". In the other order, CR LF would give two line breaks.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

Text from_plain_text(QString s) {
    // Each LF becomes CR LF again, so "a\nb" is stored as "a\r\nb".
    s.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return from_qt(s);
}

}  // namespace

// Shared with the store's listener, which may run on any thread after the mirror is gone.
struct ControlMirror::Hook {
    // stop() nulls mirror under this lock, so a listener running at that moment either finishes
    // posting first or posts nothing.
    std::mutex mutex;
    ControlMirror* mirror = nullptr;
};

ControlMirror::ControlMirror(ControlServices& ui, QObject* parent)
    : QObject(parent), ui_(ui), hook_(std::make_shared<Hook>()) {
    for (int i = 0; i < 2; ++i) {
        models_[i] = new ResultListModel(this);
        sorted_[i] = new ResultSortModel(models_[i], this);
    }
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &ControlMirror::sync_now);

    hook_->mirror = this;
    // The listener holds its own share of the Hook, so the Hook stays valid after the mirror is
    // destroyed. A request queued before stop() returns at once through the stopped_ check.
    ui_.set_change_listener([hook = hook_] {
        std::lock_guard lock(hook->mutex);
        if (hook->mirror)
            QMetaObject::invokeMethod(hook->mirror, &ControlMirror::schedule_sync, Qt::QueuedConnection);
    });
    sync_now();  // rows written before the window existed
}

ControlMirror::~ControlMirror() { stop(); }

void ControlMirror::stop() {
    if (stopped_) return;
    stopped_ = true;
    timer_.stop();
    {
        std::lock_guard lock(hook_->mutex);
        hook_->mirror = nullptr;
    }
    ui_.set_change_listener(nullptr);
}

QWidget* ControlMirror::widget(ControlId id) const {
    const int i = static_cast<int>(id);
    // Out-of-range ids, Count included, give null. So does a widget already destroyed, because its
    // QPointer clears itself.
    return i >= 0 && i < kControlCount ? widgets_[i].data() : nullptr;
}

ResultListModel* ControlMirror::model(ControlId list) const {
    return is_result_list(list) ? models_[list_slot(list)] : nullptr;
}

ResultSortModel* ControlMirror::sorted(ControlId list) const {
    return is_result_list(list) ? sorted_[list_slot(list)] : nullptr;
}

void ControlMirror::bind(ControlId id, QWidget* widget) {
    const int i = static_cast<int>(id);
    if (i < 0 || i >= kControlCount || !widget) return;
    widgets_[i] = widget;

    if (auto* view = qobject_cast<ResultListView*>(widget); view && is_result_list(id)) {
        // setModel gives the view a new selection model, so the connection must come after it;
        // connecting earlier would watch the selection model that is replaced.
        view->setModel(sorted(id));
        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this, id] { view_selection_changed(id); });
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        connect(edit, &QLineEdit::textChanged, this,
                [this, id](const QString& s) { ui_.set_text_from_view(id, from_qt(s)); });
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(widget)) {
        connect(box, &QPlainTextEdit::textChanged, this,
                [this, id, box] { ui_.set_text_from_view(id, from_plain_text(box->toPlainText())); });
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        connect(button, &QAbstractButton::toggled, this,
                [this, id](bool checked) { ui_.set_checked_from_view(id, checked); });
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setTextFormat(Qt::PlainText);  // a caption is never markup
    }
    // The signals just connected are blocked inside apply_properties, so showing the stored state
    // is not sent back to the store.
    apply_properties(id);
}

void ControlMirror::schedule_sync() {
    if (stopped_) return;
    if (ui_.show_at_once_asked()) return sync_now();
    if (timer_.isActive()) return;
    // With the 16 ms interval: 20 ms after the last sync, the changes show now; 10 ms after it,
    // the timer waits the remaining 6 ms. Before the first sync, since_sync_ is invalid and counts
    // as a full interval, so the changes show at once.
    const qint64 since = since_sync_.isValid() ? since_sync_.elapsed() : kSyncIntervalMs;
    if (since >= kSyncIntervalMs)
        sync_now();
    else
        timer_.start(static_cast<int>(kSyncIntervalMs - since));
}

void ControlMirror::sync_now() {
    if (stopped_) return;
    timer_.stop();
    since_sync_.start();
    ControlChanges changes = ui_.take_changes();
    // While syncing_ is set, selection moves caused by model updates or by match_selection are not
    // written into the store.
    syncing_ = true;
    for (int i = 0; i < 2; ++i) {
        if (changes.list_events[i].empty() && changes.row_updates[i].empty()) continue;
        models_[i]->apply(changes.list_events[i], changes.row_updates[i]);
        match_selection(i == 0 ? ControlId::FullResultList : ControlId::FilteredResultList);
    }
    for (ControlId id : changes.properties) apply_properties(id);
    syncing_ = false;
}

void ControlMirror::apply_properties(ControlId id) {
    QWidget* w = widget(id);
    if (!w) return;
    const ControlProperties p = ui_.properties(id);
    const QSignalBlocker blocker(w);  // the store already holds this state

    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        const QString s = to_qt(p.text);
        // Each setter runs only when the value differs, so a line edit whose text already matches
        // keeps its cursor position.
        if (edit->text() != s) edit->setText(s);
    } else if (auto* box = qobject_cast<QPlainTextEdit*>(w)) {
        const QString s = to_plain_text(p.text);
        if (box->toPlainText() != s) box->setPlainText(s);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        const QString s = to_qt(p.text);
        if (button->text() != s) button->setText(s);
        if (button->isCheckable() && button->isChecked() != p.checked) button->setChecked(p.checked);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        const QString s = to_qt(p.text);
        if (label->text() != s) label->setText(s);
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        const QString s = to_qt(p.text);
        if (group->title() != s) group->setTitle(s);
    }
    const QString tooltip = to_qt(p.tooltip);
    if (w->toolTip() != tooltip) w->setToolTip(tooltip);
    // isEnabled equal to disabled means the two disagree. For example, if the widget is enabled
    // and p.disabled is true, the widget gets disabled. The isHidden test below works the same
    // way.
    if (w->isEnabled() == p.disabled) w->setEnabled(!p.disabled);
    if (w->isHidden() == p.visible) w->setVisible(p.visible);
}

// Qt moves the selection to a neighbour when the selected row goes; the store, like a
// Windows list, drops it. The store decides.
void ControlMirror::match_selection(ControlId list) {
    auto* view = qobject_cast<ResultListView*>(widget(list));
    if (!view || !view->selectionModel()) return;
    // view_row maps the store's selected row through the sort order. A negative row clears the
    // view's selection.
    const int row = sorted(list)->view_row(ui_.current_selection(list));
    if (view->selected_row() == row) return;
    if (row >= 0)
        view->selectionModel()->select(sorted(list)->index(row, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        view->selectionModel()->clearSelection();
}

void ControlMirror::view_selection_changed(ControlId list) {
    // Rows removed during a sync move the view's selection just as the store moved its own.
    if (syncing_) return;
    if (auto* view = qobject_cast<ResultListView*>(widget(list)))
        ui_.set_selection_from_view(list, sorted(list)->store_row(view->selected_row()));
}

}  // namespace tolvani
