/*
 * Builds SearchTargets. A service's host and caption come from the shared service table. An extra
 * site's come from the user's text, with an index placed after all the services.
 */
#include "search/search_target.h"

#include "base/codepage.h"
#include "settings/service_table.h"

namespace tolvani {

SearchTarget service_target(int number) {
    SearchTarget target;
    target.kind = SearchTarget::Kind::Service;
    target.index = number;
    if (const Service* service = find_service(number)) {
        target.host.assign(service->host);
        target.caption = utf8_to_gbk(service->name);
    }
    return target;
}

SearchTarget extra_site_target(int position, std::string_view site) {
    SearchTarget target;
    target.kind = SearchTarget::Kind::ExtraSite;
    // Example: position 1 gives 22 + 1 + 1 = 24.
    target.index = kServiceCount + 1 + position;
    target.host.assign(site);
    target.caption.assign(site);
    return target;
}

std::vector<SearchTarget> extra_site_targets(std::string_view sites) {
    std::vector<SearchTarget> targets;
    const std::vector<Text> pieces = split_text(sites, ";");
    for (std::size_t j = 0; j < pieces.size(); ++j)
        targets.push_back(extra_site_target(static_cast<int>(j) + 1, pieces[j]));
    return targets;
}

}  // namespace tolvani
