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
    Code,       // 提取码: the extraction code found with the link
    Source,     // 来源: the services or sites whose pages listed it
    Times,      // 次数: how often the search found it
};
inline constexpr int kResultColumnCount = 7;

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

// One row of a result list: its cells as GBK texts, in column order, and what stands
// behind them.
struct ResultRow {
    Text number;
    Text title;
    Text link;
    Text link_state;  // link_state_text() of a LinkState
    Text link_note;   // why the check found that state (GBK, for the state cell's tooltip); not a column
    Text code{};      // the extraction code (letters and digits), "" when none was found
    Text sources{};   // GBK: the captions of the services or sites that found it, joined by "、"
    Text times{};     // how often the search found it, in decimal ("" for a row no search made)
    Text places{};    // GBK: each find's source and page, for the tooltip; not a column
    // UTF-8: the title with every character, when the GBK title lost some ("" otherwise);
    // what the window, CSV and JSON show. Not a column.
    Text full_title{};

    Text& cell(ResultColumn column);
    const Text& cell(ResultColumn column) const;
    LinkState state() const;  // Unchecked for a text that is no state

    bool operator==(const ResultRow&) const = default;
};

// A result as the search produces it, before it is numbered.
struct FoundResult {
    Text title;         // GBK, cleaned
    Text link;          // GBK, cleaned
    Text full_title{};  // UTF-8, cleaned, when the GBK title lost a character; "" otherwise
    Text code{};        // the extraction code of the title or link, "" when none
};

// The title as UTF-8 with every character the page gave.
std::string display_title(const ResultRow& row);

}  // namespace tolvani
