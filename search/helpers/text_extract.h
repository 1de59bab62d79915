#pragma once
// Cutting texts between markers and cleaning them with replace pairs. Positions are
// 1-based bytes; an omitted optional parameter is not the same as one given as 0 or "".

#include <optional>

#include "runtime/text.h"

namespace tolvani {

// The text between left and right. "#引号" in a marker (GBK) stands for a double quote.
// The right marker is searched in the remainder from the same start position. Case is
// ignored unless match_case. "" when a marker is missing.
Text text_between(std::string_view text, std::string_view left, std::string_view right,
                  std::optional<int> start = std::nullopt, bool match_case = false);

// The whole text before the first marker found from start; "" when absent. Case must
// match unless ignore_case.
Text text_before(std::string_view text, std::string_view marker, std::optional<int> start = std::nullopt,
                 bool ignore_case = false);

// Five successive replace-sub-text passes, pair 1 first. An omitted count replaces every
// occurrence; an omitted or 0 start is 1; case is matched only with match_case. An
// omitted or empty find leaves the text unchanged; an omitted replacement is "".
Text replace_five(std::string_view text, std::optional<int> count, std::optional<int> start, bool match_case,
                  std::string_view find1, std::string_view with1,
                  std::optional<std::string_view> find2 = std::nullopt,
                  std::optional<std::string_view> with2 = std::nullopt,
                  std::optional<std::string_view> find3 = std::nullopt,
                  std::optional<std::string_view> with3 = std::nullopt,
                  std::optional<std::string_view> find4 = std::nullopt,
                  std::optional<std::string_view> with4 = std::nullopt,
                  std::optional<std::string_view> find5 = std::nullopt,
                  std::optional<std::string_view> with5 = std::nullopt);

}  // namespace tolvani
