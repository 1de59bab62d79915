#pragma once
// Points the search worker at a local server (TOLVANI_SEARCH_HOST) for the life of the
// object, so no test ever leaves the setting behind for the next one, even when it fails.
#include <cstdlib>
#include <optional>
#include <string>

namespace tolvani::test {

class SearchHostOverride final {
  public:
    explicit SearchHostOverride(int port) {
        setenv("TOLVANI_SEARCH_HOST", ("127.0.0.1:" + std::to_string(port)).c_str(), 1);
    }
    ~SearchHostOverride() { unsetenv("TOLVANI_SEARCH_HOST"); }
    SearchHostOverride(const SearchHostOverride&) = delete;
    SearchHostOverride& operator=(const SearchHostOverride&) = delete;
};

}  // namespace tolvani::test
