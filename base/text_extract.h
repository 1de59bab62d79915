#pragma once
// Cutting texts between markers and cleaning them with replace pairs. Positions are
// 1-based bytes; an omitted optional parameter is not the same as one given as 0 or "".

#include <initializer_list>
#include <optional>

#include "base/text.h"

namespace tolvani {

// The text between left and right. "#引号" in a marker (GBK) stands for a double quote.
// The right marker is searched in the remainder from the same start position. Case is
// ignored unless told otherwise. "" when a marker is missing.
Text text_between(std::string_view text, std::string_view left, std::string_view right,
                  std::optional<int> start = std::nullopt, Case letter_case = Case::Insensitive);

// The whole text before the first marker found from start; "" when absent. Case must
// match unless told otherwise.
Text text_before(std::string_view text, std::string_view marker, std::optional<int> start = std::nullopt,
                 Case letter_case = Case::Sensitive);

// One find/replacement pair of replace_five. An empty find leaves the text unchanged.
struct ReplacePair {
    std::string_view find;
    std::string_view with;
};

struct ReplaceOptions {
    std::optional<int> count;              // omitted: every occurrence
    std::optional<int> start;              // omitted or 0: 1
    Case letter_case = Case::Insensitive;  // the same rule for every pair
};

// Up to five successive replace-sub-text passes, pair 1 first, so a later pair also acts
// on text an earlier one put in. Pairs after the fifth are not applied.
Text replace_five(std::string_view text, std::initializer_list<ReplacePair> pairs,
                  const ReplaceOptions& options = {});

}  // namespace tolvani
