#pragma once
// Keeps the widgets of the windows in step with ControlServices.
//
// The logic (GUI thread or workers) writes only to the store. When changes wait, the
// store's listener posts one request to the GUI thread. Changes after a quiet spell show at
// once; while they keep coming, they are shown together once a frame (a single-shot timer
// runs to the end of the frame), so a worker that writes thousands of rows costs the GUI
// thread no more repaints than the screen shows, and its last rows show within a frame.
// What the user types, ticks or selects goes straight back into the store, without being
// announced back.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <array>
#include <memory>

#include "window/control_services.h"

class QWidget;

namespace tolvani {

class ResultListModel;
class ResultSortModel;

class ControlMirror final : public QObject {
    Q_OBJECT
  public:
    static constexpr int kSyncIntervalMs = 16;  // about one frame of a 60 Hz screen

    explicit ControlMirror(ControlServices& ui, QObject* parent = nullptr);
    ~ControlMirror() override;

    // Ties a widget to a control and shows the control's current state on it. The widget
    // kind decides what "text" means (line edit, plain-text edit, button, label, group
    // box); the result lists take a ResultListView. A destroyed widget unbinds itself.
    void bind(ControlId id, QWidget* widget);
    QWidget* widget(ControlId id) const;

    ResultListModel* model(ControlId list) const;
    // The order the list's view shows the model's rows in.
    ResultSortModel* sorted(ControlId list) const;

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
    std::array<ResultSortModel*, 2> sorted_{};
    QTimer timer_;
    QElapsedTimer since_sync_;  // invalid before the first sync
    bool syncing_ = false;
    bool stopped_ = false;
};

}  // namespace tolvani
