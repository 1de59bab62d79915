/*
 * Cuts text between or before markers and runs up to five replace passes, all through the
 * GBK-aware byte searches of find_text, mid, left and replace_sub_text; no state is kept between
 * calls.
 */
#include "base/text_extract.h"

namespace tolvani {

namespace {

// "#引号" in GBK: how a caller writes a double quote inside a marker.
constexpr std::string_view kQuoteWord = "#\xD2\xFD\xBA\xC5";

// Every occurrence is swapped, so a marker may hold several quotes.
Text with_quotes(std::string_view marker) {
    return replace_sub_text(marker, kQuoteWord, "\"", 1, std::nullopt, Case::Sensitive);
}

}  // namespace

Text text_between(std::string_view text, std::string_view left, std::string_view right,
                  std::optional<int> start, Case letter_case) {
    const Text left_marker = with_quotes(left);
    const Text right_marker = with_quotes(right);
    const int from = start.value_or(1);
    const int at = find_text(text, left_marker, from, letter_case);
    if (at < 1) return {};
    // Everything after the left marker: for "a[b]c" with markers "[" and "]", at is 2 and the
    // remainder is "b]c"; end is then 2, so one byte, "b", is returned.
    const Text remainder = mid(text, at + text_length(left_marker), text_length(text));
    // The right marker is looked for from the same start position, not from 1.
    const int end = find_text(remainder, right_marker, from, letter_case);
    if (end < 1) return {};
    return tolvani::left(remainder, end - 1);
}

Text text_before(std::string_view text, std::string_view marker, std::optional<int> start, Case letter_case) {
    // Zero or a negative start is read as 1.
    const int from = start && *start > 0 ? *start : 1;
    const int at = find_text(text, marker, from, letter_case);
    if (at < 1) return {};
    return tolvani::left(text, at - 1);
}

Text replace_five(std::string_view text, std::initializer_list<ReplacePair> pairs,
                  const ReplaceOptions& options) {
    constexpr std::size_t kMaxPairs = 5;
    // Only 0 becomes 1; a negative start reaches replace_sub_text as given.
    const int from = options.start && *options.start != 0 ? *options.start : 1;
    Text out(text);
    std::size_t applied = 0;
    for (const ReplacePair& pair : pairs) {
        // The count rises on every pair, so the sixth pair meets 5 and ends the loop.
        if (applied++ == kMaxPairs) break;
        out = replace_sub_text(out, pair.find, pair.with, from, options.count, options.letter_case);
    }
    return out;
}

}  // namespace tolvani
