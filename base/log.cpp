#include "base/log.h"

#include <cstdio>
#include <exception>

namespace tolvani {

void log_caught_exception(std::string_view where) noexcept {
    // Nothing here allocates: this also reports running out of memory.
    const char* what = "unknown exception";
    try {
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    std::fprintf(stderr, "tolvani: %.*s: %s\n", static_cast<int>(where.size()), where.data(), what);
}

}  // namespace tolvani
