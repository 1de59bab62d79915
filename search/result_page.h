#pragma once
// Reading one result page of the search engine: the result pattern, the title and link
// cleaning and the share-link rewrite, from the page as received to title/link pairs.

#include <optional>
#include <string_view>
#include <vector>

#include "regex/byte_pattern.h"
#include "regex/regex_object.h"
#include "results/result.h"

namespace tolvani {

// Every result's title and link attributes, in page order.
inline constexpr std::string_view kResultPattern =
    R"re(sogou_preview_title="(.*?)" sogou_preview_link="(.*?)")re";
// The share id and user id of a Baidu share link.
inline constexpr std::string_view kShareLinkPattern = R"re(shareid=(\d+.*?\d).*?uk=(\d+.*?\d))re";

// The engine's highlight marks ("<em>", "</em>", "<!--red_beg-->", "<!--red_end-->")
// taken out of a title.
Text strip_highlight_marks(std::string_view title);
// A link as the page escapes it, with every "amp;" removed so "&amp;" becomes "&".
Text unescape_ampersands(std::string_view link);

class ResultPageReader final {
  public:
    ResultPageReader();

    // The results of one page (the UTF-8 bytes as received, read up to the first zero
    // byte), each title and link cleaned and in GBK, in page order: the same rows as
    // running the result pattern over the whole page converted to GBK. Each carries its
    // extraction code, and its full title when GBK lost a character of it.
    std::vector<FoundResult> read(std::string_view page);

    // The same rows found in the page as received, with only the titles and links
    // converted; nullopt when the page holds what could make that differ (a character GBK
    // drops without a trace) or the search failed. read() then converts the whole page.
    std::optional<std::vector<FoundResult>> read_as_received(std::string_view page);

  private:
    std::vector<FoundResult> read_converted(std::string_view page);
    Text clean_link(Text link);
    Text clean_link_as_received(std::string_view link);

    // Kept from page to page: each keeps its compiled pattern. The patterns over the page as
    // received are compiled once for every reader of the process (they are only read).
    const BytePattern& results_as_received_;
    const BytePattern& share_link_as_received_;
    std::vector<std::size_t> spans_;
    std::vector<std::size_t> share_spans_;
    RegexObject results_;
    RegexObject share_link_;
};

}  // namespace tolvani
