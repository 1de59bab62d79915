/*
 * Gives the engine host; a non-empty TOLVANI_SEARCH_HOST replaces the built-in one.
 */
#include "settings/service_table.h"

#include <cstdlib>

namespace tolvani {

std::string search_engine_host() {
    const char* override_host = std::getenv("TOLVANI_SEARCH_HOST");
    if (override_host && *override_host) return override_host;
    return std::string(kSearchEngineHost);
}

}  // namespace tolvani
