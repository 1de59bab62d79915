#pragma once
// The straightforward way of reading a result page, kept as the reference the search's
// ResultPageReader is held to (tests) and measured against (benchmarks): the whole page
// converted to GBK, then the result pattern over it, each title and link cleaned.
// Header only: its users link the search library.

#include <string>
#include <string_view>
#include <vector>

#include "base/encoding.h"
#include "base/text.h"
#include "regex/regex_object.h"
#include "search/result_page.h"
#include "settings/service_table.h"

namespace tolvani::test {

inline std::vector<FoundResult> read_whole_page_in_gbk(std::string_view page) {
    RegexObject results;
    RegexObject share_link;
    results.execute(kResultPattern, utf8_to_gbk_until_zero(page));
    std::vector<FoundResult> found;
    for (int j = 1; j <= results.match_count(); ++j) {
        Text link = results.submatch_text(j, 2);
        // A Baidu share link (a lower-case "uk=") in its canonical form.
        if (find_text(link, "uk=") != -1) {
            share_link.execute(kShareLinkPattern, link);
            if (share_link.submatch_count() != 0)
                link = "http://" + std::string(kBaiduShareHost) +
                       "/share/link?uk=" + share_link.submatch_text(1, 2) +
                       "&shareid=" + share_link.submatch_text(1, 1);
        }
        found.push_back({strip_highlight_marks(results.submatch_text(j, 1)), unescape_ampersands(link)});
    }
    return found;
}

}  // namespace tolvani::test
