#pragma once
// The desktop services on Qt. Every operation runs on the GUI thread: directly when
// called there; from another thread it is posted there and the caller waits for it. The
// wait also ends when the calling thread is asked to stop or when close() is called, so
// a GUI thread that joins a worker never waits on a worker that waits on it.

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "window/desktop_services.h"

class QDialog;
class QMenu;

namespace tolvani {

class QtDesktopServices final : public QObject, public DesktopServices {
    Q_OBJECT
  public:
    using WindowFactory = std::function<std::unique_ptr<QDialog>()>;

    explicit QtDesktopServices(QObject* parent = nullptr);  // on the GUI thread
    ~QtDesktopServices() override;

    void message_box(const Text& text, const Text& caption) override;
    void set_clipboard_text(const Text& text) override;
    void popup_menu() override;
    void load_window(WindowId window) override;
    void destroy_window(WindowId window) override;
    void open_url(const Text& url) override;
    void show_in_file_manager(const std::filesystem::path& file) override;
    // The toolkit's own save dialog (the same on every desktop, and under test), modal, on
    // the GUI thread only: from any other thread nothing is asked.
    std::optional<ExportChoice> choose_export_file(const std::filesystem::path& suggested) override;
    void process_events() override;

    // The window registers what popup_menu shows and how load_window makes its window.
    void set_menu(QMenu* menu);
    void set_window_factory(WindowId window, WindowFactory factory);

    // The window is going away: waiting callers are released, open boxes and windows are
    // closed, and every later call returns at once without touching a widget.
    void close();
    bool closed() const;

    // Runs task on the GUI thread and waits for it; false when it did not run to its end
    // (closing, or the calling thread was asked to stop). A posted task that comes up
    // after its caller gave up does nothing. The task must own what it uses.
    bool run_on_gui(std::function<void()> task);

  private:
    struct Shared;
    bool on_gui_thread() const;
    void show_message(const Text& text, const Text& caption);
    void show_window(WindowId window);
    void close_modals();

    std::shared_ptr<Shared> shared_;
    QPointer<QMenu> menu_;
    WindowFactory other_sites_factory_;
    QPointer<QDialog> other_sites_window_;
    QList<QPointer<QDialog>> open_modals_;  // message boxes and windows shown by exec()
};

}  // namespace tolvani
