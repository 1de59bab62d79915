/*
 * Supplies the search engine host, overridable by TOLVANI_SEARCH_HOST, and maps service numbers to
 * check boxes.
 */
#include "state/service_table.h"

#include <cstdlib>

namespace tolvani {

std::string search_engine_host() {
    const char* override_host = std::getenv("TOLVANI_SEARCH_HOST");
    // An empty variable counts as unset.
    if (override_host && *override_host) return override_host;
    return std::string(kSearchEngineHost);
}

void fill_service_table(ServiceBoxes& boxes) {
    boxes.fill(ControlId::Count);
    for (const Service& service : kServices)
        boxes[static_cast<std::size_t>(service.number)] = service.check_box;
}

}  // namespace tolvani
