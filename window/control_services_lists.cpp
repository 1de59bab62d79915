// The control services' result lists: their rows, cells, link marks and selection.
#include "window/control_services.h"

#include <algorithm>
#include <utility>

namespace tolvani {

namespace {

// Any id other than FullResultList maps to 1. Callers first check is_result_list, directly or
// through list_locked, so a non-list id never reaches the array.
int list_index(ControlId list) { return list == ControlId::FullResultList ? 0 : 1; }

// Both row and column are bounds-checked, so a stale row index or a bad column gives no access.
bool valid_cell(const std::vector<SharedRow>& rows, int row, ResultColumn column) {
    const int c = static_cast<int>(column);
    return row >= 0 && row < static_cast<int>(rows.size()) && c >= 0 && c < kResultColumnCount;
}

}  // namespace

// Callers hold mutex_, and the pointer is used only while they do. A null result means the id is
// not a result list.
ControlServices::ListState* ControlServices::list_locked(ControlId list) {
    return is_result_list(list) ? &lists_[list_index(list)] : nullptr;
}

const ControlServices::ListState* ControlServices::list_locked(ControlId list) const {
    return is_result_list(list) ? &lists_[list_index(list)] : nullptr;
}

// The new row is empty, and its flag starts at 0 without being added to dirty. Only the Insert
// event goes out, and the cells arrive later as set_cell_text marks the row.
int ControlServices::insert_row(ControlId list) {
    int row = -1;
    Listener listener;
    {
        std::lock_guard lock(mutex_);
        ListState* state = list_locked(list);
        if (!state) return -1;
        row = static_cast<int>(state->rows.size());
        state->rows.emplace_back();  // the empty row: the mirror's new rows start empty too
        state->changed.push_back(0);
        pending_.list_events[list_index(list)].push_back({ListEvent::Kind::Insert, row});
        listener = announcement_locked();
    }
    announce(listener);
    return row;
}

// The list is checked before packing, so state is never null at the later lock.
int ControlServices::append_row(ControlId list, ResultRow row) {
    if (!is_result_list(list)) return -1;
    SharedRow packed(row);  // packed before the lock: the GUI thread waits for no copying
    int index = -1;
    Listener listener;
    {
        std::lock_guard lock(mutex_);
        ListState* state = list_locked(list);
        index = static_cast<int>(state->rows.size());
        state->rows.push_back(std::move(packed));
        state->changed.push_back(0);
        // Unlike insert_row, the row is marked: after applying the Insert, the mirror receives the
        // complete contents at the same index.
        mark_row_locked(*state, index);
        pending_.list_events[list_index(list)].push_back({ListEvent::Kind::Insert, index});
        listener = announcement_locked();
    }
    announce(listener);
    return index;
}

void ControlServices::set_cell_text(ControlId list, int row, ResultColumn column, std::string_view text) {
    Listener listener;
    {
        std::lock_guard lock(mutex_);
        ListState* state = list_locked(list);
        if (!state || !valid_cell(state->rows, row, column)) return;
        SharedRow& cells = state->rows[static_cast<std::size_t>(row)];
        // Writing the same text marks nothing and wakes no one.
        if (cells.cell(column) == text) return;
        // The stored row is replaced by the result of with_cell rather than edited in place.
        cells = cells.with_cell(column, text);
        mark_row_locked(*state, row);
        listener = announcement_locked();
    }
    announce(listener);
}

bool ControlServices::change_numbered_row(ControlId list, int number,
                                          const std::function<SharedRow(const SharedRow&)>& change) {
    Listener listener;
    {
        std::lock_guard lock(mutex_);
        ListState* state = list_locked(list);
        if (!state) return false;
        const auto number_of = [](const SharedRow& row) { return to_integer(row.number()); };
        auto& rows = state->rows;
        // Halving assumes the rows are ordered by number. Example: numbers 1, 2, 4, 7 and a search
        // for 4: lower_bound stops at index 2, which matches. For 5 it stops at 7, so find_if
        // walks the whole list, reaches the end, and the call returns false.
        auto at = std::lower_bound(rows.begin(), rows.end(), number,
                                   [&](const SharedRow& row, int n) { return number_of(row) < n; });
        if (at == rows.end() || number_of(*at) != number)
            at = std::find_if(rows.begin(), rows.end(),
                              [&](const SharedRow& row) { return number_of(row) == number; });
        if (at == rows.end()) return false;
        *at = change(*at);
        mark_row_locked(*state, static_cast<int>(at - rows.begin()));
        listener = announcement_locked();
    }
    announce(listener);
    return true;
}

void ControlServices::mark_link(ControlId list, int row, LinkState state, std::string_view note) {
    Listener listener;
    {
        std::lock_guard lock(mutex_);
        ListState* lists = list_locked(list);
        // The row is checked against the LinkState column, since that is the cell with_link
        // writes.
        if (!lists || !valid_cell(lists->rows, row, ResultColumn::LinkState)) return;
        SharedRow& target = lists->rows[static_cast<std::size_t>(row)];
        const std::string_view text = link_state_text(state);
        // Both cells change in one replacement, so the mirror never sees a state without its note.
        // An unchanged pair records nothing.
        if (target.link_state() == text && target.link_note() == note) return;
        target = target.with_link(text, note);
        mark_row_locked(*lists, row);
        listener = announcement_locked();
    }
    announce(listener);
}

Text ControlServices::cell_text(ControlId list, int row, ResultColumn column) const {
    std::lock_guard lock(mutex_);
    const ListState* state = list_locked(list);
    if (!state || !valid_cell(state->rows, row, column)) return {};
    // Copied into a Text before the lock is released, so the result does not depend on the row
    // staying in the list.
    return Text(state->rows[static_cast<std::size_t>(row)].cell(column));
}

int ControlServices::row_count(ControlId list) const {
    std::lock_guard lock(mutex_);
    const ListState* state = list_locked(list);
    return state ? static_cast<int>(state->rows.size()) : 0;
}

void ControlServices::delete_row(ControlId list, int row) {
    Listener listener;
    {
        std::lock_guard lock(mutex_);
        ListState* state = list_locked(list);
        if (!state || row < 0 || row >= static_cast<int>(state->rows.size())) return;
        state->rows.erase(state->rows.begin() + row);
        state->changed.erase(state->changed.begin() + row);
        // The rows after it move up one, and so do their entries among the changed rows.
        auto& dirty = state->dirty;
        // Example: dirty {2, 5, 7} and deleting row 5 gives {2, 6}. The deleted row leaves the
        // list, and the rows after it move up one.
        std::erase(dirty, row);
        for (int& r : dirty)
            if (r > row) --r;
        // A selected row 7 becomes 6. If row 5 itself was selected, the selection becomes -1.
        if (state->selection == row)
            state->selection = -1;
        else if (state->selection > row)
            --state->selection;
        // The Remove carries the index before erasure, which is the index the mirror still has for
        // that row.
        pending_.list_events[list_index(list)].push_back({ListEvent::Kind::Remove, row});
        listener = announcement_locked();
    }
    announce(listener);
}

void ControlServices::delete_all_rows(ControlId list) {
    Listener listener;
    {
        std::lock_guard lock(mutex_);
        ListState* state = list_locked(list);
        if (!state) return;
        state->rows.clear();
        // shrink_to_fit returns the memory of a large search, not just the count.
        state->rows.shrink_to_fit();
        state->changed.clear();
        state->changed.shrink_to_fit();
        state->dirty.clear();
        state->dirty.shrink_to_fit();
        state->selection = -1;
        // A clear makes every earlier change of this list moot for the mirror.
        auto& events = pending_.list_events[list_index(list)];
        // Earlier Inserts and Removes of this list are dropped, and dirty is already empty, so
        // this take gives the mirror only the Clear and no row updates. Property changes stay
        // pending.
        events.clear();
        events.push_back({ListEvent::Kind::Clear, 0});
        listener = announcement_locked();
    }
    announce(listener);
}

void ControlServices::refresh(ControlId list) {
    Listener listener;
    {
        std::lock_guard lock(mutex_);
        // One flag serves both lists. A second request before take_changes neither sets it again
        // nor announces again.
        if (pending_.refresh) return;
        pending_.refresh = true;
        listener = announcement_locked();
    }
    announce(listener);
}

int ControlServices::current_selection(ControlId list) const {
    std::lock_guard lock(mutex_);
    const ListState* state = list_locked(list);
    // -1 both for no selection and for a control that is not a result list.
    return state ? state->selection : -1;
}

std::vector<ResultRow> ControlServices::rows(ControlId list) const {
    std::lock_guard lock(mutex_);
    const ListState* state = list_locked(list);
    std::vector<ResultRow> out;
    if (!state) return out;
    out.reserve(state->rows.size());
    // Every row is unpacked while the lock is held, so the copy is one consistent snapshot. The
    // cost grows with the whole list.
    for (const SharedRow& row : state->rows) out.push_back(row.unpack());
    return out;
}

void ControlServices::visit_rows(ControlId list,
                                 const std::function<void(int row, const SharedRow& cells)>& visit) const {
    std::lock_guard lock(mutex_);
    const ListState* state = list_locked(list);
    if (!state) return;
    // The visitor runs under mutex_. A call back into this object would try to lock it again.
    for (std::size_t r = 0; r < state->rows.size(); ++r) visit(static_cast<int>(r), state->rows[r]);
}

int ControlServices::append_rows(ControlId list, std::vector<SharedRow> rows) {
    int first = -1;
    Listener listener;
    {
        std::lock_guard lock(mutex_);
        ListState* state = list_locked(list);
        if (!state) return -1;
        first = static_cast<int>(state->rows.size());
        // With no rows the call returns the index the next row would get, and records and
        // announces nothing.
        if (rows.empty()) return first;
        auto& events = pending_.list_events[list_index(list)];
        events.reserve(events.size() + rows.size());
        // Example: three rows and two appended give Insert 3 and Insert 4, then dirty entries 3
        // and 4.
        for (std::size_t i = 0; i < rows.size(); ++i)
            events.push_back({ListEvent::Kind::Insert, first + static_cast<int>(i)});
        // Moving the whole vector avoids moving each element when the list was empty.
        if (state->rows.empty())
            state->rows = std::move(rows);  // the usual case: a list just emptied takes them whole
        else
            state->rows.insert(state->rows.end(), std::make_move_iterator(rows.begin()),
                               std::make_move_iterator(rows.end()));
        // changed holds one flag per old row, so resize sets 1 only for the new rows. The new
        // indices exceed every existing dirty entry, so a sorted dirty stays sorted.
        state->changed.resize(state->rows.size(), 1);
        state->dirty.reserve(state->dirty.size() + rows.size());
        for (int r = first; r < static_cast<int>(state->rows.size()); ++r) state->dirty.push_back(r);
        listener = announcement_locked();
    }
    announce(listener);
    return first;
}

void ControlServices::set_selection_from_view(ControlId list, int row) {
    std::lock_guard lock(mutex_);
    ListState* state = list_locked(list);
    if (!state) return;
    // The view shows the rows as of the last take_changes(); rows inserted or deleted by
    // other threads since then move the clicked row, or take it away.
    for (const ListEvent& event : pending_.list_events[list_index(list)]) {
        // Once the row is gone (or the view passed -1), later events cannot bring it back.
        if (row < 0) break;
        switch (event.kind) {
            case ListEvent::Kind::Insert:
                if (event.row <= row) ++row;
                break;
            case ListEvent::Kind::Remove:
                if (event.row == row)
                    row = -1;
                else if (event.row < row)
                    --row;
                break;
            case ListEvent::Kind::Clear:
                row = -1;
                break;
        }
    }
    // The final bound check covers a view index that was never valid as well as a stale one.
    state->selection = (row >= 0 && row < static_cast<int>(state->rows.size())) ? row : -1;
}

// The flag keeps each row listed in dirty at most once per take. The caller must pass an index
// inside the list, since changed is indexed without a check.
void ControlServices::mark_row_locked(ListState& state, int row) {
    unsigned char& changed = state.changed[static_cast<std::size_t>(row)];
    if (changed) return;
    changed = 1;
    state.dirty.push_back(row);
}

}  // namespace tolvani
