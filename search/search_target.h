#pragma once
// What one search worker searches: a service of the table or one of the user's extra
// sites. Made once by whoever starts the search, and handed to the worker as it is.

#include <string_view>
#include <vector>

#include "base/text.h"

namespace tolvani {

struct SearchTarget {
    enum class Kind { Service, ExtraSite };
    Kind kind = Kind::Service;
    // 1..22 for a service; 23 + n for the n-th extra site (so 24 and up).
    int index = 0;
    // GBK: the host the engine's query is restricted to; an extra site's text as the user
    // typed it ("" for an empty one, whose query then has no host).
    Text host;
    // GBK: how the user knows it: the service's name, or the site.
    Text caption;
};

// Service number (1..22); a number outside the table gives a target without a host.
SearchTarget service_target(int number);
// The position-th (from 1) of the user's extra sites.
SearchTarget extra_site_target(int position, std::string_view site);
// The user's extra sites ("a;b", GBK), in the order they were typed.
std::vector<SearchTarget> extra_site_targets(std::string_view sites);

}  // namespace tolvani
