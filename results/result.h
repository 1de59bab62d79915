#pragma once
// A search result as the program keeps it: one row of a result list, its columns and the
// states a checked link can be in. Nothing else names a column number or a state text.

#include <array>
#include <optional>
#include <string_view>

#include "base/text.h"

namespace tolvani {

// The columns of both result lists, in display order.
enum class ResultColumn : int {
    Number,     // 序号: the running number
    Title,      // 名称
    Link,       // 地址
    LinkState,  // 存在: what a check found
};
inline constexpr int kResultColumnCount = 4;

// What a link check found. The cell shows the state's text.
enum class LinkState {
    Unchecked,  // ""
    Exists,     // "1": the page arrived and does not say the link is gone
    Gone,       // "2": the page's title says the link does not exist, or the server answers 404/410
    Unknown,    // "?": no page could be had, or it told nothing (see the row's link note)
};

// The cell text of a state, and the state a cell text stands for (nullopt for a text
// that is no state).
std::string_view link_state_text(LinkState state);
std::optional<LinkState> link_state_from_text(std::string_view text);

// One row of a result list: its cells as GBK texts, in column order.
struct ResultRow {
    Text number;
    Text title;
    Text link;
    Text link_state;  // link_state_text() of a LinkState
    Text link_note;   // why the check found that state (GBK, for the state cell's tooltip); not a column

    Text& cell(ResultColumn column);
    const Text& cell(ResultColumn column) const;
    LinkState state() const;  // Unchecked for a text that is no state

    bool operator==(const ResultRow&) const = default;
};

// A result as the search produces it, before it is numbered.
struct FoundResult {
    Text title;  // GBK, cleaned
    Text link;   // GBK, cleaned
};

}  // namespace tolvani
