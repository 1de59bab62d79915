#pragma once
// Keeps the widgets of the windows in step with ControlServices.
//
// The logic (GUI thread or workers) writes only to the store. When changes wait, the
// store's listener posts one request to the GUI thread, and a short single-shot timer
// turns every request of the next few dozen milliseconds into one sync, so a worker that
// writes thousands of rows costs the GUI thread a few dozen repaints a second at most.
// What the user types, ticks or selects goes straight back into the store, without being
// announced back.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <array>
#include <memory>

#include "state/control_services.h"

class QWidget;

namespace tolvani {

class ResultListModel;

class ControlMirror final : public QObject {
    Q_OBJECT
  public:
    static constexpr int kSyncDelayMs = 25;

    explicit ControlMirror(ControlServices& ui, QObject* parent = nullptr);
    ~ControlMirror() override;

    // Ties a widget to a control and shows the control's current state on it. The widget
    // kind decides what "text" means (line edit, plain-text edit, button, label, group
    // box); the result lists take a ResultListView. A destroyed widget unbinds itself.
    void bind(ControlId id, QWidget* widget);
    QWidget* widget(ControlId id) const;

    ResultListModel* model(ControlId list) const;

    // Applies every waiting change now (the timer does this on its own).
    void sync_now();

    // Stops mirroring: the store's listener is dropped and nothing more is applied.
    void stop();

  private:
    struct Hook;

    void schedule_sync();
    void apply_properties(ControlId id);
    void view_selection_changed(ControlId list);
    void match_selection(ControlId list);

    ControlServices& ui_;
    std::shared_ptr<Hook> hook_;
    std::array<QPointer<QWidget>, kControlCount> widgets_{};
    std::array<ResultListModel*, 2> models_{};
    QTimer timer_;
    bool syncing_ = false;
    bool stopped_ = false;
};

}  // namespace tolvani
