#pragma once
// The command line's window system: message boxes become lines on standard error;
// there is no clipboard, menu, window, browser or file manager.
#include "runtime/desktop_services.h"

namespace tolvani::cli {

class ConsoleDesktop final : public DesktopServices {
  public:
    void message_box(const Text& text, const Text& caption) override;
    void set_clipboard_text(const Text&) override {}
    void popup_menu() override {}
    void load_window(WindowId) override {}
    void destroy_window(WindowId) override {}
    void open_url(const Text&) override {}
    void show_in_file_manager(const std::filesystem::path&) override {}
    void process_events() override {}
};

}  // namespace tolvani::cli
