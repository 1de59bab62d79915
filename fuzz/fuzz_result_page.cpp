// A hostile result page through the search's page reader: the result pattern, the
// cleaning and the share-link rewrite, and the verification-page check.
#include <cstdint>
#include <string_view>

#include "search/result_page.h"
#include "search/search_notice.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolvani;
    static ResultPageReader reader;  // kept, as a worker keeps it from page to page
    const std::string_view page(reinterpret_cast<const char*>(data), size);
    for (const FoundResult& found : reader.read(page)) {
        (void)strip_highlight_marks(found.title);
        (void)unescape_ampersands(found.link);
    }
    (void)is_verification_page(page, page);
    return 0;
}
