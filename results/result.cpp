/*
 * Maps link states to and from their cell texts and gives a ResultRow's texts by column.
 */
#include "results/result.h"

#include "base/codepage.h"

namespace tolvani {

std::string_view link_state_text(LinkState state) {
    switch (state) {
        case LinkState::Exists:
            return "1";
        case LinkState::Gone:
            return "2";
        case LinkState::Unknown:
            return "?";
        // Unchecked falls through to the empty text.
        case LinkState::Unchecked:
            break;
    }
    return "";
}

// Tries each state's text in turn, so "" gives Unchecked, "2" gives Gone, and a text that is no
// state's gives nullopt.
std::optional<LinkState> link_state_from_text(std::string_view text) {
    for (LinkState state : {LinkState::Unchecked, LinkState::Exists, LinkState::Gone, LinkState::Unknown})
        if (text == link_state_text(state)) return state;
    return std::nullopt;
}

Text& ResultRow::cell(ResultColumn column) {
    switch (column) {
        case ResultColumn::Number:
            return number;
        case ResultColumn::Title:
            return title;
        case ResultColumn::Link:
            return link;
        case ResultColumn::Code:
            return code;
        case ResultColumn::Source:
            return sources;
        case ResultColumn::Times:
            return times;
        // LinkState leaves the switch and gets link_state, as does any value outside the enum.
        case ResultColumn::LinkState:
            break;
    }
    return link_state;
}

// The const form reuses the non-const one; cell only hands back a reference, so nothing is written
// through it.
const Text& ResultRow::cell(ResultColumn column) const { return const_cast<ResultRow&>(*this).cell(column); }

std::string display_title(const ResultRow& row) {
    // full_title is filled only when the GBK title lost characters; otherwise the GBK title is
    // converted.
    return row.full_title.empty() ? gbk_to_utf8(row.title) : row.full_title;
}

LinkState ResultRow::state() const { return link_state_from_text(link_state).value_or(LinkState::Unchecked); }

}  // namespace tolvani
