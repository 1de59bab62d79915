/*
 * Records each find of a link on a result row. times counts the finds as decimal text, and sources
 * lists each caption once. places notes source and page for each find until there are kMaxPlaces
 * entries, then ends in a single "…". The row keeps the first non-empty extraction code.
 */
#include "results/finds.h"

#include "base/codepage.h"

namespace tolvani {

namespace {

Text place_text(const Find& find) {
    static const Text kPage = utf8_to_gbk("第");
    static const Text kPageEnd = utf8_to_gbk("页");
    // A source X found on page 2 gives "X 第2页", all in GBK.
    return find.source + " " + kPage + to_text(find.page) + kPageEnd;
}

// Counts the separators plus one, so "a、b" gives 2 and "" gives 0.
int count_places(std::string_view places) {
    if (places.empty()) return 0;
    int count = 1;
    for (std::size_t at = places.find(kListSeparator); at != std::string_view::npos;
         at = places.find(kListSeparator, at + kListSeparator.size()))
        ++count;
    return count;
}

}  // namespace

bool has_source(std::string_view sources, std::string_view source) {
    for (const Text& listed : split_text(sources, kListSeparator))
        if (listed == source) return true;
    return false;
}

void record_find(ResultRow& row, const Find& find) {
    static const Text kMore = utf8_to_gbk("…");
    const bool first = row.times.empty();
    // The count is kept as text, so "3" becomes "4".
    row.times = to_text(first ? 1 : to_integer(row.times) + 1);
    if (first) {
        row.sources = find.source;
        row.places = place_text(find);
    } else {
        if (!has_source(row.sources, find.source)) row.sources += Text(kListSeparator) + find.source;
        // Once places ends in "…", later finds add nothing more to it.
        const bool full = row.places.size() >= kMore.size() &&
                          row.places.compare(row.places.size() - kMore.size(), kMore.size(), kMore) == 0;
        if (!full)
            row.places +=
                Text(kListSeparator) + (count_places(row.places) < kMaxPlaces ? place_text(find) : kMore);
    }
    // An earlier code is never overwritten, even when a later find brings another.
    if (row.code.empty()) row.code = find.code;
}

SharedRow with_find(const SharedRow& row, const Find& find) {
    // Records on a local copy, so the stored row is left unchanged.
    ResultRow changed = row.unpack();
    record_find(changed, find);
    return SharedRow(changed);
}

std::string finds_tooltip(std::string_view times, std::string_view places) {
    if (times.empty()) return {};
    return "找到 " + std::string(times) + " 次：" + gbk_to_utf8(places);
}

}  // namespace tolvani
