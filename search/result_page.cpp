#include "search/result_page.h"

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

std::vector<FoundResult> ResultPageReader::read(std::string_view page) {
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
