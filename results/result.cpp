#include "results/result.h"

namespace tolvani {

std::string_view link_state_text(LinkState state) {
    switch (state) {
        case LinkState::Exists:
            return "1";
        case LinkState::Gone:
            return "2";
        case LinkState::Unknown:
            return "?";
        case LinkState::Unchecked:
            break;
    }
    return "";
}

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
        case ResultColumn::LinkState:
            break;
    }
    return link_state;
}

const Text& ResultRow::cell(ResultColumn column) const { return const_cast<ResultRow&>(*this).cell(column); }

LinkState ResultRow::state() const { return link_state_from_text(link_state).value_or(LinkState::Unchecked); }

}  // namespace tolvani
