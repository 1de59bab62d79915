/*
 * Looks for the about page in two fixed places under the given folder, in order, and returns the
 * first that is a regular file, normalised.
 */
#include "app/about_page.h"

#include "base/run_directory.h"

namespace tolvani {

std::filesystem::path about_page_path() { return about_page_path(program_directory()); }

std::filesystem::path about_page_path(const std::filesystem::path& program) {
    // An empty folder returns empty at once; otherwise "about.html" would be looked up relative to
    // the working directory.
    if (program.empty()) return {};
    std::error_code ec;
    for (const std::filesystem::path& candidate :
         {program / "about.html", program.parent_path() / "share" / "doc" / "tolvani" / "about.html"}) {
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate.lexically_normal();
    }
    return {};
}

}  // namespace tolvani
