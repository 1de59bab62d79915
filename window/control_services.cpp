// The control services' properties, window-system calls, closing and change hand-over.
#include "window/control_services.h"

#include <algorithm>
#include <utility>

namespace tolvani {

namespace {

// Only values from 0 to Count-1 index properties_. A value cast in from outside that range, or
// Count itself, is rejected before any array access.
bool valid_id(ControlId id) { return static_cast<int>(id) >= 0 && static_cast<int>(id) < kControlCount; }

}  // namespace

// desktop may be null. The window-system calls then do nothing (and choose_export_file gives
// nullopt) until set_desktop supplies one.
ControlServices::ControlServices(DesktopServices* desktop) : desktop_(desktop) {}

// Every property setter: change under the lock, then tell the listener if this is the
// first change since the window last took them.
template <typename Field, typename Value>
void ControlServices::set_property(ControlId id, Field ControlProperties::*field, const Value& value) {
    // An invalid id leaves the state untouched, so nothing is listed and nothing is announced.
    if (!valid_id(id)) return;
    Listener listener;
    {
        std::lock_guard lock(mutex_);
        Field& current = properties_[static_cast<int>(id)].*field;
        // Writing a value the control already has returns with listener still null: no pending
        // entry, no announcement. A loop that sets the same text repeatedly costs only the
        // compare.
        if (current == value) return;
        current = value;
        // Listing comes before the announcement check. Example: set_text and then set_visible on
        // two controls before the window takes the changes lists both, but only the first call
        // gets a non-null listener, because announced_ is then true.
        mark_property_locked(id);
        listener = announcement_locked();
    }
    // The call happens after the lock_guard's scope has ended, so the listener runs without mutex_
    // held.
    announce(listener);
}

Text ControlServices::text(ControlId id) const {
    if (!valid_id(id)) return {};
    std::lock_guard lock(mutex_);
    // Returns a copy of the text, so a later setter cannot change what the caller holds.
    return properties_[static_cast<int>(id)].text;
}

void ControlServices::set_text(ControlId id, std::string_view text) {
    set_property(id, &ControlProperties::text, text);
}

bool ControlServices::visible(ControlId id) const {
    if (!valid_id(id)) return false;
    std::lock_guard lock(mutex_);
    return properties_[static_cast<int>(id)].visible;
}

void ControlServices::set_visible(ControlId id, bool visible) {
    set_property(id, &ControlProperties::visible, visible);
}

bool ControlServices::disabled(ControlId id) const {
    if (!valid_id(id)) return false;
    std::lock_guard lock(mutex_);
    return properties_[static_cast<int>(id)].disabled;
}

void ControlServices::set_disabled(ControlId id, bool disabled) {
    set_property(id, &ControlProperties::disabled, disabled);
}

bool ControlServices::checked(ControlId id) const {
    if (!valid_id(id)) return false;
    std::lock_guard lock(mutex_);
    return properties_[static_cast<int>(id)].checked;
}

void ControlServices::set_checked(ControlId id, bool checked) {
    set_property(id, &ControlProperties::checked, checked);
}

Text ControlServices::tooltip(ControlId id) const {
    if (!valid_id(id)) return {};
    std::lock_guard lock(mutex_);
    return properties_[static_cast<int>(id)].tooltip;
}

void ControlServices::set_tooltip(ControlId id, std::string_view tooltip) {
    set_property(id, &ControlProperties::tooltip, tooltip);
}

// All five fields are read under one lock, so the snapshot is consistent. Five separate getters
// could straddle a writer on another thread.
ControlProperties ControlServices::properties(ControlId id) const {
    if (!valid_id(id)) return {};
    std::lock_guard lock(mutex_);
    return properties_[static_cast<int>(id)];
}

void ControlServices::message_box(std::string_view text, std::string_view caption) {
    // The closing check comes first: once begin_closing has run, nothing reaches the desktop.
    // desktop_ is atomic because set_desktop may store a new pointer from the GUI thread while a
    // worker calls here.
    if (closing()) return;
    if (DesktopServices* d = desktop_.load()) d->message_box(Text(text), Text(caption));
}

void ControlServices::set_clipboard_text(std::string_view text) {
    if (closing()) return;
    if (DesktopServices* d = desktop_.load()) d->set_clipboard_text(Text(text));
}

void ControlServices::popup_menu() {
    if (closing()) return;
    if (DesktopServices* d = desktop_.load()) d->popup_menu();
}

void ControlServices::load_window(WindowId window) {
    if (closing()) return;
    if (DesktopServices* d = desktop_.load()) d->load_window(window);
}

void ControlServices::destroy_window(WindowId window) {
    if (closing()) return;
    if (DesktopServices* d = desktop_.load()) d->destroy_window(window);
}

void ControlServices::open_url(std::string_view url) {
    if (closing()) return;
    if (DesktopServices* d = desktop_.load()) d->open_url(Text(url));
}

void ControlServices::show_in_file_manager(const std::filesystem::path& file) {
    if (closing()) return;
    if (DesktopServices* d = desktop_.load()) d->show_in_file_manager(file);
}

// Closing and a missing desktop both give nullopt, the same answer as a user who cancels.
std::optional<ExportChoice> ControlServices::choose_export_file(const std::filesystem::path& suggested) {
    if (closing()) return std::nullopt;
    DesktopServices* d = desktop_.load();
    return d ? d->choose_export_file(suggested) : std::nullopt;
}

void ControlServices::process_events() {
    if (closing()) return;
    if (DesktopServices* d = desktop_.load()) d->process_events();
}

// closing_ is set before the lock is taken, so the window-system calls stop at once. A setter that
// took its copy of the listener before the reset still owns it through the shared_ptr.
void ControlServices::begin_closing() {
    closing_.store(true);
    std::lock_guard lock(mutex_);
    listener_.reset();
}

void ControlServices::set_desktop(DesktopServices* desktop) { desktop_.store(desktop); }

// An empty function is stored as nullptr, which announcement_locked treats as "no listener".
// announced_ is cleared so the first waiting change is announced to the new listener, even if an
// earlier listener was already told.
void ControlServices::set_change_listener(std::function<void()> listener) {
    std::lock_guard lock(mutex_);
    listener_ = listener ? std::make_shared<const std::function<void()>>(std::move(listener)) : nullptr;
    announced_ = false;
}

// announced_ is set here, so changes made until the next take_changes are not announced again.
void ControlServices::show_at_once() {
    Listener listener;
    {
        std::lock_guard lock(mutex_);
        show_at_once_ = true;
        announced_ = true;
        listener = listener_;  // told again, even when the changes were announced already
    }
    announce(listener);
}

bool ControlServices::show_at_once_asked() const {
    std::lock_guard lock(mutex_);
    return show_at_once_;
}

ControlChanges ControlServices::take_changes() {
    std::lock_guard lock(mutex_);
    show_at_once_ = false;
    ControlChanges changes = std::move(pending_);
    // A moved-from vector is only valid, not known to be empty, so pending_ is reset explicitly
    // before new changes arrive.
    pending_ = ControlChanges{};
    // Only the rows listed as changed are visited, in row order; the rows they hand over
    // are shared with the store, not copied.
    for (int i = 0; i < 2; ++i) {
        ListState& state = lists_[i];
        if (state.dirty.empty()) continue;
        // append_rows adds ascending indices, but set_cell_text and mark_link list rows in the
        // order they were touched. Sorting is needed only after such writes.
        if (!std::is_sorted(state.dirty.begin(), state.dirty.end()))
            std::sort(state.dirty.begin(), state.dirty.end());
        auto& updates = changes.row_updates[i];
        updates.reserve(state.dirty.size());
        for (int r : state.dirty) {
            // Clearing the flag lets the next write to this row list it again for the following
            // take.
            state.changed[static_cast<std::size_t>(r)] = 0;
            // The index is already the post-event position: delete_row shifts dirty entries as
            // rows move, so the mirror applies list_events first and then these updates.
            updates.push_back({r, state.rows[static_cast<std::size_t>(r)]});
        }
        state.dirty.clear();
    }
    // Reset together with announced_, so the next property write is listed again and announced.
    property_pending_.fill(false);
    announced_ = false;
    return changes;
}

// The value came from the widget itself, so nothing is marked or announced. The widget already
// shows it, and echoing it back would only repaint it.
void ControlServices::set_text_from_view(ControlId id, std::string_view text) {
    if (!valid_id(id)) return;
    std::lock_guard lock(mutex_);
    properties_[static_cast<int>(id)].text.assign(text);
}

void ControlServices::set_checked_from_view(ControlId id, bool checked) {
    if (!valid_id(id)) return;
    std::lock_guard lock(mutex_);
    properties_[static_cast<int>(id)].checked = checked;
}

void ControlServices::mark_property_locked(ControlId id) {
    // Each control appears at most once per take, in the order of its first change.
    bool& pending = property_pending_[static_cast<int>(id)];
    if (!pending) {
        pending = true;
        pending_.properties.push_back(id);
    }
}

ControlServices::Listener ControlServices::announcement_locked() {
    // Hands the listener out at most once between takes, and never when none is set.
    if (announced_ || !listener_) return nullptr;
    announced_ = true;
    return listener_;
}

void ControlServices::announce(const Listener& listener) {
    if (listener) (*listener)();
}

}  // namespace tolvani
