#include "base/log.h"

#include <cstdio>
#include <exception>
#include <string>

namespace tolvani {

void log_caught_exception(std::string_view where) noexcept {
    std::string what = "unknown exception";
    try {
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    std::fprintf(stderr, "tolvani: %.*s: %s\n", static_cast<int>(where.size()), where.data(), what.c_str());
}

}  // namespace tolvani
