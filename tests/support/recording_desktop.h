#pragma once
// A DesktopServices for core tests: records every call instead of showing anything.
#include <functional>
#include <mutex>
#include <vector>

#include "window/desktop_services.h"

namespace tolvani::test {

class RecordingDesktop final : public DesktopServices {
  public:
    struct Message {
        Text text;
        Text caption;
    };

    void message_box(const Text& text, const Text& caption) override;
    void set_clipboard_text(const Text& text) override;
    void popup_menu() override;
    void load_window(WindowId window) override;
    void destroy_window(WindowId window) override;
    void open_url(const Text& url) override;
    void show_in_file_manager(const std::filesystem::path& file) override;
    void process_events() override {}
    // Answers with export_choice, and records what was suggested.
    std::optional<ExportChoice> choose_export_file(const std::filesystem::path& suggested) override;

    // Runs inside load_window, as the modal window would (e.g. to press its buttons).
    std::function<void(WindowId)> on_load_window;
    // What the save dialog answers (nullopt: the user cancels).
    std::optional<ExportChoice> export_choice;
    std::vector<std::filesystem::path> suggested_exports() const;
    // Runs inside message_box before it returns.
    std::function<void(const Message&)> on_message_box;

    std::vector<Message> messages() const;
    std::vector<Text> clipboard() const;
    std::vector<Text> opened_urls() const;
    std::vector<std::filesystem::path> shown_files() const;
    int popup_count() const;
    std::vector<WindowId> loaded_windows() const;
    std::vector<WindowId> destroyed_windows() const;

  private:
    mutable std::mutex mutex_;
    std::vector<Message> messages_;
    std::vector<Text> clipboard_;
    std::vector<Text> urls_;
    std::vector<std::filesystem::path> files_;
    std::vector<std::filesystem::path> suggested_;
    int popups_ = 0;
    std::vector<WindowId> loaded_;
    std::vector<WindowId> destroyed_;
};

}  // namespace tolvani::test
