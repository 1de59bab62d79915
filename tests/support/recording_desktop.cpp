/*
 * Implements DesktopServices by appending each call's arguments to a list of its own kind behind
 * one mutex, so tests can call in from any thread and inspect the lists afterwards. The hooks
 * on_message_box and on_load_window let a test act at the moment a box or window would be on
 * screen. The accessors return copies taken under the lock.
 */
#include "tests/support/recording_desktop.h"

namespace tolvani::test {

void RecordingDesktop::message_box(const Text& text, const Text& caption) {
    // The message is copied first so that the hook runs on that copy after the lock is released. A
    // hook that calls messages() or another locked method would otherwise deadlock on the
    // non-recursive std::mutex.
    Message message{text, caption};
    {
        std::lock_guard lock(mutex_);
        messages_.push_back(message);
    }
    if (on_message_box) on_message_box(message);
}

void RecordingDesktop::set_clipboard_text(const Text& text) {
    std::lock_guard lock(mutex_);
    clipboard_.push_back(text);
}

void RecordingDesktop::popup_menu() {
    std::lock_guard lock(mutex_);
    ++popups_;
}

void RecordingDesktop::load_window(WindowId window) {
    {
        std::lock_guard lock(mutex_);
        loaded_.push_back(window);
    }
    // Runs outside the lock for the same reason as on_message_box.
    if (on_load_window) on_load_window(window);
}

void RecordingDesktop::destroy_window(WindowId window) {
    std::lock_guard lock(mutex_);
    destroyed_.push_back(window);
}

void RecordingDesktop::open_url(const Text& url) {
    std::lock_guard lock(mutex_);
    urls_.push_back(url);
}

void RecordingDesktop::show_in_file_manager(const std::filesystem::path& file) {
    std::lock_guard lock(mutex_);
    files_.push_back(file);
}

// Every call returns the same stored answer, so repeated dialogs all get one choice.
std::optional<ExportChoice> RecordingDesktop::choose_export_file(const std::filesystem::path& suggested) {
    std::lock_guard lock(mutex_);
    suggested_.push_back(suggested);
    return export_choice;
}

std::vector<std::filesystem::path> RecordingDesktop::suggested_exports() const {
    std::lock_guard lock(mutex_);
    return suggested_;
}

std::vector<RecordingDesktop::Message> RecordingDesktop::messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

std::vector<Text> RecordingDesktop::clipboard() const {
    std::lock_guard lock(mutex_);
    return clipboard_;
}

std::vector<Text> RecordingDesktop::opened_urls() const {
    std::lock_guard lock(mutex_);
    return urls_;
}

std::vector<std::filesystem::path> RecordingDesktop::shown_files() const {
    std::lock_guard lock(mutex_);
    return files_;
}

int RecordingDesktop::popup_count() const {
    std::lock_guard lock(mutex_);
    return popups_;
}

std::vector<WindowId> RecordingDesktop::loaded_windows() const {
    std::lock_guard lock(mutex_);
    return loaded_;
}

std::vector<WindowId> RecordingDesktop::destroyed_windows() const {
    std::lock_guard lock(mutex_);
    return destroyed_;
}

}  // namespace tolvani::test
