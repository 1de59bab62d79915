#pragma once
// The main window: every control of the layout table, mirrored from the control state,
// with the user's actions bound to the program's handlers.

#include <QWidget>
#include <array>
#include <functional>

#include "window/control_ids.h"
#include "window/qt/control_mirror.h"

class QMenu;

namespace tolvani {

struct App;
struct WindowMemory;
class QtDesktopServices;

class MainWindow final : public QWidget {
    Q_OBJECT
  public:
    // Builds the window and runs the created event (extra sites, service table).
    MainWindow(App& app, QtDesktopServices& desktop, QWidget* parent = nullptr);
    ~MainWindow() override;

    QWidget* control(ControlId id) const;
    QMenu* result_menu() const { return menu_; }
    ControlMirror& mirror() { return mirror_; }

    // Takes back what file remembers (size, place, maximised, column widths, ticked
    // services, page count; see window_memory.h) and keeps it there when the window closes.
    // Called before the window is first shown.
    void remember_in(const QString& file);

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void build_controls();
    void set_reading_tab_order();
    void build_menu();
    void bind_events();
    void handle(const std::function<void()>& handler);
    void shut_down();
    void lay_out_lists();
    void restore(const WindowMemory& memory);
    WindowMemory remembered() const;

    App& app_;
    QtDesktopServices& desktop_;
    ControlMirror mirror_;
    std::array<QWidget*, kControlCount> controls_{};
    QMenu* menu_ = nullptr;
    bool shut_down_ = false;
    int list_width_;       // the result lists' width as last laid out
    QString memory_file_;  // where the window is remembered; empty: nowhere
};

}  // namespace tolvani
