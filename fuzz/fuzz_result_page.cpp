// A hostile result page through the search's page reader: the result pattern, the
// cleaning and the share-link rewrite, and the verification-page check. The rows must be
// those of the straightforward way (the whole page converted to GBK, then the pattern);
// any difference stops the run.
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "search/result_page.h"
#include "search/search_notice.h"
#include "tests/support/whole_page_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolvani;
    static ResultPageReader reader;  // kept, as a worker keeps it from page to page
    const std::string_view page(reinterpret_cast<const char*>(data), size);
    const std::vector<FoundResult> rows = reader.read(page);
    const std::vector<FoundResult> reference = test::read_whole_page_in_gbk(page);
    bool same = rows.size() == reference.size();
    for (std::size_t r = 0; same && r < rows.size(); ++r)
        same = rows[r].title == reference[r].title && rows[r].link == reference[r].link;
    if (!same) {
        std::fprintf(stderr, "the reader's rows differ from the whole-page way's\n");
        __builtin_trap();
    }
    (void)is_verification_page(page, page);
    return 0;
}
