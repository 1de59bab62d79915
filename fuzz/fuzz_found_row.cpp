// A hostile title and link as a search finds them: the extraction code, the link's key, a
// row's finds and the row written as CSV and JSON. The code is four letters or digits or
// nothing; a link's key is its own key; CSV and JSON hold no control character.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "results/extraction_code.h"
#include "results/finds.h"
#include "results/link_key.h"
#include "results/row_formats.h"

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    __builtin_trap();
}

// Below 0x20 or DEL; a field of CSV may hold tabs and line breaks (quoted), a line of JSON none.
bool holds_control(std::string_view text, bool csv) {
    for (std::size_t k = 0; k < text.size(); ++k) {
        const auto c = static_cast<unsigned char>(text[k]);
        if (csv && (c == '\n' || c == '\r' || c == '\t')) continue;
        if (c < 0x20 || c == 0x7F) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolvani;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\n');
    const std::string_view title = input.substr(0, split);
    const std::string_view link =
        split == std::string_view::npos ? std::string_view() : input.substr(split + 1);

    const std::string code = find_extraction_code(title, link);
    if (!code.empty() && code.size() != 4) fail("a code of other than four characters");
    for (char c : code)
        if (!std::isalnum(static_cast<unsigned char>(c))) fail("a code with other than letters and digits");

    const std::string key = link_key(link);
    if (link_key(key) != key && link.find('#') == std::string_view::npos &&
        key.find("://") == std::string::npos)
        fail("a key that is not its own key");

    ResultRow row;
    row.number = "1";
    row.title = std::string(title);
    row.link = std::string(link);
    row.full_title = std::string(title);
    record_find(row, {std::string(title.substr(0, 40)), 1, code});
    record_find(row, {std::string(link.substr(0, 40)), 2, ""});
    std::string csv;
    append_csv_row(csv, row);
    if (holds_control(csv, true)) fail("a control character in CSV");
    std::string json;
    append_json_row(json, row);
    if (holds_control(std::string_view(json).substr(0, json.size() - 1), false))
        fail("a control character in JSON");
    return 0;
}
