#pragma once
// The control services the program's logic uses to read and change the window.
//
// Every operation is atomic and complete when it returns, from any thread. Control
// properties and the rows of the two result lists live here, under one lock; the window
// mirrors them (see take_changes), so writing a row costs a worker thread no hop to the
// GUI thread and the GUI thread no repaint. Rows are kept as SharedRows: the window's
// mirror holds the same blocks, not copies, and taking the changes costs what changed,
// not what is stored. Operations only the window system can do go to DesktopServices.
// Texts cross this boundary as GBK.

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "base/text.h"
#include "results/result.h"
#include "results/shared_row.h"
#include "window/control_ids.h"
#include "window/desktop_services.h"

namespace tolvani {

struct ControlProperties {
    Text text;
    bool visible = true;
    bool disabled = false;
    bool checked = false;
    Text tooltip;
};

// One change of a result list's rows, in the order it happened. Cell texts travel apart,
// as RowUpdates, so writing a cell costs no copy into a change log.
struct ListEvent {
    enum class Kind : unsigned char { Insert, Remove, Clear };
    Kind kind;
    int row = 0;
};

// The contents of a row that changed since the last take_changes(), at its index once
// every ListEvent of the same take has been applied. The row is shared, not copied.
struct RowUpdate {
    int row = 0;
    SharedRow cells;
};

struct ControlChanges {
    std::vector<ControlId> properties;      // controls whose properties changed
    std::vector<ListEvent> list_events[2];  // [0] FullResultList, [1] FilteredResultList
    std::vector<RowUpdate> row_updates[2];  // in row order
    bool refresh = false;                   // a repaint was asked for
    bool empty() const {
        return properties.empty() && list_events[0].empty() && list_events[1].empty() &&
               row_updates[0].empty() && row_updates[1].empty() && !refresh;
    }
};

class ControlServices final {
  public:
    explicit ControlServices(DesktopServices* desktop = nullptr);
    ControlServices(const ControlServices&) = delete;
    ControlServices& operator=(const ControlServices&) = delete;

    // Control properties.
    Text text(ControlId id) const;
    void set_text(ControlId id, std::string_view text);
    bool visible(ControlId id) const;
    void set_visible(ControlId id, bool visible);
    bool disabled(ControlId id) const;
    void set_disabled(ControlId id, bool disabled);
    bool checked(ControlId id) const;
    void set_checked(ControlId id, bool checked);
    Text tooltip(ControlId id) const;
    void set_tooltip(ControlId id, std::string_view tooltip);
    ControlProperties properties(ControlId id) const;

    // Result lists (FullResultList, FilteredResultList); rows count from 0. Calls on
    // other controls, or on rows and columns outside the list, do nothing or give "".
    int insert_row(ControlId list);                 // appends; returns the new row's index
    int append_row(ControlId list, ResultRow row);  // appends a complete row; its index or -1
    void set_cell_text(ControlId list, int row, ResultColumn column, std::string_view text);
    Text cell_text(ControlId list, int row, ResultColumn column) const;
    // The row whose number cell holds `number` takes change(row), as one operation; false
    // when no row has that number. A search's rows keep their numbers' order whatever is
    // deleted, so the row is found by halving (and by a walk over the list otherwise).
    bool change_numbered_row(ControlId list, int number,
                             const std::function<SharedRow(const SharedRow&)>& change);
    // A check's finding: the state cell and the note shown as its tooltip, at once.
    void mark_link(ControlId list, int row, LinkState state, std::string_view note);
    int row_count(ControlId list) const;
    void delete_row(ControlId list, int row);
    void delete_all_rows(ControlId list);
    void refresh(ControlId list);
    int current_selection(ControlId list) const;  // -1 when no row is selected
    std::vector<ResultRow> rows(ControlId list) const;
    // Whole-list operations for commands that go over many rows: visit_rows calls visit
    // for every row in order under the lock, so it sees one consistent list (the visitor
    // must not call back into this object); append_rows appends complete rows at once and
    // returns the index of the first (-1 for a list that is not a result list).
    void visit_rows(ControlId list, const std::function<void(int row, const SharedRow& cells)>& visit) const;
    int append_rows(ControlId list, std::vector<SharedRow> rows);

    // Window-system operations; after begin_closing() they return at once.
    void message_box(std::string_view text, std::string_view caption = kDefaultCaption);
    void set_clipboard_text(std::string_view text);
    void popup_menu();
    void load_window(WindowId window);
    void destroy_window(WindowId window);
    void open_url(std::string_view url);
    void show_in_file_manager(const std::filesystem::path& file);
    std::optional<ExportChoice> choose_export_file(const std::filesystem::path& suggested);
    void process_events();

    // A burst of changes has ended (the search's last results are in): the window shows
    // what is waiting at once instead of at its next frame.
    void show_at_once();

    // From here on the window is going away: window-system calls return at once and the
    // change listener is no longer called.
    void begin_closing();
    bool closing() const { return closing_.load(); }

    // --- For the window that mirrors this state (GUI thread) ---
    void set_desktop(DesktopServices* desktop);
    // Called, on whatever thread made the change, when changes are waiting and none had
    // been announced since the last take_changes(). It must be cheap and must not call
    // back into this object.
    void set_change_listener(std::function<void()> listener);
    ControlChanges take_changes();
    // Whether show_at_once() was called since the last take_changes().
    bool show_at_once_asked() const;
    // The user changed a widget: update the state without announcing it back.
    void set_text_from_view(ControlId id, std::string_view text);
    void set_checked_from_view(ControlId id, bool checked);
    // row is the view's: the rows as of the last take_changes(). It is carried over the
    // rows inserted and deleted since, so the selection is the row the user clicked.
    void set_selection_from_view(ControlId list, int row);

    static constexpr std::string_view kDefaultCaption = "\xD0\xC5\xCF\xA2\xA3\xBA";  // "信息：" in GBK

  private:
    struct ListState {
        std::vector<SharedRow> rows;
        std::vector<unsigned char> changed;  // per row: contents not yet taken (listed in dirty)
        std::vector<int> dirty;              // the rows whose flag is set, in no particular order
        int selection = -1;
    };
    using Listener = std::shared_ptr<const std::function<void()>>;

    template <typename Field, typename Value>
    void set_property(ControlId id, Field ControlProperties::*field, const Value& value);
    ListState* list_locked(ControlId list);
    const ListState* list_locked(ControlId list) const;
    void mark_property_locked(ControlId id);
    static void mark_row_locked(ListState& state, int row);
    // Whether this change is the first since the last take: then the listener is told,
    // after the lock is released.
    Listener announcement_locked();
    static void announce(const Listener& listener);

    mutable std::mutex mutex_;
    std::array<ControlProperties, kControlCount> properties_{};
    std::array<ListState, 2> lists_{};
    ControlChanges pending_;
    std::array<bool, kControlCount> property_pending_{};
    bool announced_ = false;
    bool show_at_once_ = false;
    Listener listener_;
    std::atomic<DesktopServices*> desktop_;
    std::atomic<bool> closing_{false};
};

}  // namespace tolvani
