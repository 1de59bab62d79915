#pragma once
// Where a search found a row's link: each find counts, and the row remembers the services
// or sites and pages it came from.

#include "results/result.h"
#include "results/shared_row.h"

namespace tolvani {

// One time a search found a link.
struct Find {
    Text source;     // GBK: the caption of the service or site
    int page = 0;    // the result page, from 1
    Text code = {};  // the extraction code found with it this time, "" for none
};

// Adds a find to the row: the first one (row.times "") makes times "1" and the source the
// row's; later ones count up, add a source not listed yet and keep the first code found.
// The places note keeps the first kMaxPlaces finds, then ends in "…".
void record_find(ResultRow& row, const Find& find);
inline constexpr int kMaxPlaces = 30;
// The same for a stored row: a new block with the find recorded.
SharedRow with_find(const SharedRow& row, const Find& find);

// The finds in words, for a tooltip (UTF-8): "找到 3 次：百度网盘 第1页、…". "" for a row
// that no search found.
std::string finds_tooltip(std::string_view times, std::string_view places);

// Whether text is one of the sources joined in sources (GBK).
bool has_source(std::string_view sources, std::string_view source);

// The separator of sources and places, "、" in GBK.
inline constexpr std::string_view kListSeparator = "\xA1\xA2";

}  // namespace tolvani
