/*
 * Reads, checks and saves the user's extra sites in a file in the run directory. Both reading and
 * saving go through check_other_sites, which tests size, site count and GBK byte shape.
 */
#include "settings/settings_file.h"

#include <algorithm>

#include "base/files.h"
#include "base/run_directory.h"

namespace tolvani {

namespace {

// GBK (code page 936) as the edit box gives it: ASCII, the euro sign 0x80, and pairs of a
// lead byte 0x81-0xFE and a trail byte 0x40-0x7E or 0x80-0xFE.
bool gbk_text_without_zero_bytes(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // A zero byte or 0xFF is never valid, as a single byte or as a lead.
        if (byte == 0 || byte == 0xFF) return false;
        if (byte <= 0x80) continue;
        // A lead byte at the very end has no trail. Example: "A\x81" fails and "A\x81\x40" passes.
        if (++i == text.size()) return false;
        const auto trail = static_cast<unsigned char>(text[i]);
        // A zero trail is rejected here too, since it is below 0x40.
        if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return false;
    }
    return true;
}

}  // namespace

std::filesystem::path settings_file_path() { return run_directory() / std::string(kSettingsFileName); }

SitesProblem check_other_sites(std::string_view sites) {
    if (sites.size() > kMaxOtherSitesBytes) return SitesProblem::TooLarge;
    // n semicolons mean n + 1 sites, so this rejects more than kMaxOtherSites pieces. Empty text
    // skips the count.
    if (!sites.empty() &&
        static_cast<std::size_t>(std::count(sites.begin(), sites.end(), ';')) >= kMaxOtherSites)
        return SitesProblem::TooManySites;
    return gbk_text_without_zero_bytes(sites) ? SitesProblem::None : SitesProblem::InvalidBytes;
}

OtherSitesFile read_other_sites(const std::filesystem::path& file) {
    FileRead read = read_file_checked(file, kMaxOtherSitesBytes);
    OtherSitesFile sites;
    // Size is tested before the general failure, so an oversized file reports TooLarge without a
    // status. sites is filled only when the check passes.
    if (read.status.fault == FileFault::TooLarge) {
        sites.problem = SitesProblem::TooLarge;
    } else if (!read.status) {
        sites.problem = SitesProblem::Unreadable;
        sites.status = read.status;
    } else {
        sites.problem = check_other_sites(read.bytes);
        if (sites.problem == SitesProblem::None) sites.sites = std::move(read.bytes);
    }
    return sites;
}

OtherSitesFile load_other_sites() { return read_other_sites(settings_file_path()); }

FileStatus save_other_sites_file(std::string_view sites) {
    const std::filesystem::path file = settings_file_path();
    // A current file that fails to read cleanly goes through keep_aside first; if that fails, its
    // status is returned and nothing is written.
    if (read_other_sites(file).problem != SitesProblem::None) {
        if (FileStatus kept = keep_aside(file); !kept) return kept;
    }
    return replace_file_atomically(file, sites);
}

}  // namespace tolvani
