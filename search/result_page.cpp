#include "search/result_page.h"

#include "base/codepage.h"
#include "base/encoding.h"
#include "base/text_extract.h"
#include "state/service_table.h"

namespace tolvani {

Text strip_highlight_marks(std::string_view title) {
    return replace_five(title, {{"<em>", ""}, {"</em>", ""}, {"<!--red_end-->", ""}, {"<!--red_beg-->", ""}});
}

Text unescape_ampersands(std::string_view link) { return replace_five(link, {{"amp;", ""}}); }

// Baidu share links are rewritten into one canonical form. Only a lower-case "uk=" marks
// one; the pattern itself then ignores case.
Text ResultPageReader::clean_link(Text link) {
    if (find_text(link, "uk=") != -1) {
        share_link_.execute(kShareLinkPattern, link);
        if (share_link_.submatch_count() != 0) {
            Text rewritten = "http://";
            rewritten += kBaiduShareHost;
            rewritten += "/share/link?uk=";
            rewritten += share_link_.submatch_text(1, 2);
            rewritten += "&shareid=";
            rewritten += share_link_.submatch_text(1, 1);
            link = std::move(rewritten);
        }
    }
    return unescape_ampersands(link);
}

ResultPageReader::ResultPageReader() : results_as_received_(kResultPattern, Case::Insensitive) {}

std::vector<FoundResult> ResultPageReader::read(std::string_view page) {
    if (std::optional<std::vector<FoundResult>> found = read_as_received(page)) return std::move(*found);
    return read_converted(page);
}

// The result pattern is ASCII literals (no "?") and lazy runs of ".", so when the GBK round
// trip keeps every ASCII byte in its place among opaque characters, its matches over the
// UTF-8 bytes cover the same characters as over the GBK page; each group is bounded by
// ASCII quotes, so converting a group alone gives the bytes the whole page's conversion
// has there.
std::optional<std::vector<FoundResult>> ResultPageReader::read_as_received(std::string_view page) {
    page = page.substr(0, page.find('\0'));
    if (!gbk_keeps_ascii_structure(page) || !results_as_received_.find_all(page, spans_)) return std::nullopt;
    const std::size_t per_match = results_as_received_.spans_per_match();
    if (per_match != 6) return std::nullopt;
    const auto group = [&](std::size_t at) -> std::string_view {
        const std::size_t begin = spans_[at];
        const std::size_t end = spans_[at + 1];
        if (begin == std::string_view::npos || end <= begin) return {};
        return page.substr(begin, end - begin);
    };
    std::vector<FoundResult> found;
    found.reserve(spans_.size() / per_match);
    for (std::size_t at = 0; at < spans_.size(); at += per_match)
        found.push_back(
            {strip_highlight_marks(utf8_to_gbk(group(at + 2))), clean_link(utf8_to_gbk(group(at + 4)))});
    return found;
}

// The whole page to GBK, then the result pattern over it.
std::vector<FoundResult> ResultPageReader::read_converted(std::string_view page) {
    results_.execute(kResultPattern, utf8_to_gbk_until_zero(page));
    const int count = results_.match_count();
    std::vector<FoundResult> found;
    found.reserve(static_cast<std::size_t>(count));
    for (int j = 1; j <= count; ++j)
        found.push_back(
            {strip_highlight_marks(results_.submatch_text(j, 1)), clean_link(results_.submatch_text(j, 2))});
    return found;
}

}  // namespace tolvani
