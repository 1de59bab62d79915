/*
 * Cuts text out of a larger text by marker positions and chains replace passes, building each
 * operation on find_text, mid, left and replace_sub_text with 1-based positions as those helpers
 * take them. text_between first turns the quote word in its markers into real double quotes.
 */
#include "search/helpers/text_extract.h"

namespace tolvani {

namespace {

// "#引号" in GBK: how a caller writes a double quote inside a marker.
constexpr std::string_view kQuoteWord = "#\xD2\xFD\xBA\xC5";

Text with_quotes(std::string_view marker) {
    // Every occurrence from position 1 is replaced, with case matched.
    return replace_sub_text(marker, kQuoteWord, "\"", 1, std::nullopt, true);
}

}  // namespace

Text text_between(std::string_view text, std::string_view left, std::string_view right,
                  std::optional<int> start, bool match_case) {
    const Text left_marker = with_quotes(left);
    const Text right_marker = with_quotes(right);
    const int from = start.value_or(1);
    const int at = find_text(text, left_marker, from, !match_case);
    if (at < 1) return {};
    // The remainder starts just after the left marker: with text "a[b]c" and left "[" found at 2,
    // it is "b]c".
    const Text remainder = mid(text, at + text_length(left_marker), text_length(text));
    // The right marker is looked for from the same start position, not from 1.
    const int end = find_text(remainder, right_marker, from, !match_case);
    if (end < 1) return {};
    // Keeping end - 1 bytes drops the right marker and all after it: "b]c" with "]" at 2 gives
    // "b".
    return tolvani::left(remainder, end - 1);
}

Text text_before(std::string_view text, std::string_view marker, std::optional<int> start, bool ignore_case) {
    const int from = start && *start > 0 ? *start : 1;
    const int at = find_text(text, marker, from, ignore_case);
    if (at < 1) return {};
    return tolvani::left(text, at - 1);
}

Text replace_five(std::string_view text, std::optional<int> count, std::optional<int> start, bool match_case,
                  std::string_view find1, std::string_view with1, std::optional<std::string_view> find2,
                  std::optional<std::string_view> with2, std::optional<std::string_view> find3,
                  std::optional<std::string_view> with3, std::optional<std::string_view> find4,
                  std::optional<std::string_view> with4, std::optional<std::string_view> find5,
                  std::optional<std::string_view> with5) {
    const int from = start && *start != 0 ? *start : 1;
    const auto apply = [&](std::string_view input, std::string_view find, std::string_view with) {
        return replace_sub_text(input, find, with, from, count, match_case);
    };
    Text out = apply(text, find1, with1);
    // Each pass works on the previous pass's output, so a later pair can match what an earlier one
    // inserted: "a" to "b" then "b" to "c" turns "ab" into "cc".
    out = apply(out, find2.value_or(""), with2.value_or(""));
    out = apply(out, find3.value_or(""), with3.value_or(""));
    out = apply(out, find4.value_or(""), with4.value_or(""));
    out = apply(out, find5.value_or(""), with5.value_or(""));
    return out;
}

}  // namespace tolvani
