#pragma once
#include <cstdint>
#include <filesystem>

#include "base/file_status.h"
#include "base/text.h"

namespace tolvani {

// The extra-sites settings file, beside the program (in the run directory).
inline constexpr std::string_view kSettingsFileName = "_url_.txt";
std::filesystem::path settings_file_path();

// The most the extra sites may be: a larger file is not read (it would hold the window up
// at every start), and a longer text is not saved.
inline constexpr std::uintmax_t kMaxOtherSitesBytes = 1024 * 1024;
inline constexpr std::size_t kMaxOtherSites = 1000;

// Why the extra sites of a file were not taken.
enum class SitesProblem {
    None,
    Unreadable,    // the file is there but could not be read (see the status)
    TooLarge,      // more than kMaxOtherSitesBytes
    TooManySites,  // more than kMaxOtherSites entries
    InvalidBytes,  // a zero byte, or bytes that are no GBK text
};

struct OtherSitesFile {
    Text sites;  // the file's text; "" unless it was taken
    SitesProblem problem = SitesProblem::None;
    FileStatus status;  // why an unreadable file could not be read
};

// Whether the text may stand as the extra sites: within the two limits, GBK without zero bytes.
SitesProblem check_other_sites(std::string_view sites);

// The extra sites kept in the file: its text, unchanged. A missing file gives "", and so
// does a file that was not taken, with the problem.
OtherSitesFile read_other_sites(const std::filesystem::path& file);
OtherSitesFile load_other_sites();  // from settings_file_path()

// Replaces the settings file with sites, whole or not at all. A file there that could not be
// taken is first kept as "_url_.txt.bak"; when that fails, nothing is written.
FileStatus save_other_sites_file(std::string_view sites);

}  // namespace tolvani
