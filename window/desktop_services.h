#pragma once
// What only the window system can do: message boxes, the clipboard, menus, modal
// windows, the browser and the file manager. The Qt implementation runs each call on
// the GUI thread; a headless one (tests, command line) records or ignores them.

#include <filesystem>
#include <optional>

#include "base/text.h"
#include "results/row_formats.h"

namespace tolvani {

enum class WindowId { OtherSites };  // "设置-其他网盘"

// Where and in which form the user chose to export.
struct ExportChoice {
    std::filesystem::path file;
    ExportFormat format = ExportFormat::Csv;
};

class DesktopServices {
  public:
    virtual ~DesktopServices() = default;

    // Modal, OK button only; returns when the box is closed.
    virtual void message_box(const Text& text, const Text& caption) = 0;
    virtual void set_clipboard_text(const Text& text) = 0;
    // Pops up the result lists' menu (菜单2) at the mouse pointer.
    virtual void popup_menu() = 0;
    // Opens a window modally; returns when it is closed.
    virtual void load_window(WindowId window) = 0;
    virtual void destroy_window(WindowId window) = 0;
    virtual void open_url(const Text& url) = 0;
    // Shows the file selected in the desktop's file manager, without waiting for it.
    virtual void show_in_file_manager(const std::filesystem::path& file) = 0;
    // Asks where to export to, offering `suggested`; nullopt when the user cancels (or
    // the desktop cannot ask).
    virtual std::optional<ExportChoice> choose_export_file(const std::filesystem::path& suggested) {
        return std::nullopt;
    }
    // Handles the calling thread's waiting window events (nothing on other threads).
    virtual void process_events() = 0;
};

}  // namespace tolvani
