#pragma once
// Keeps the cookie store's persistent cookies between runs, in a Netscape cookie file,
// as a system cookie store would. Session cookies are never written.

#include <cstdint>
#include <ctime>
#include <filesystem>

#include "base/file_status.h"

namespace tolvani {

// cookies.txt in the per-user data folder.
std::filesystem::path cookie_file_path();

// The most cookies taken from the file, as browsers bound theirs: cookies of one domain are
// looked through one after another at every request, so a file of 100,000 would hold up
// each. Beyond these the file's first cookies are taken. A file larger than
// kMaxCookieFileBytes is not read at all.
inline constexpr int kMaxCookies = 3000;
inline constexpr int kMaxCookiesPerDomain = 180;
inline constexpr std::uintmax_t kMaxCookieFileBytes = 16 * 1024 * 1024;

struct CookieFileLoad {
    int taken = 0;  // cookies added to the store
    // Whether the file was taken whole: FileFault::Damaged for lines that are no cookie
    // lines (passed over), TooLarge for more cookies than are taken or a file too large to
    // read, any other fault for a file that could not be read. A file not taken whole is
    // kept as cookies.txt.bak before the next save writes over it.
    FileStatus status;
};

// Adds the file's unexpired cookies to the cookie store. A missing file gives nothing and no
// fault.
CookieFileLoad load_cookie_file(const std::filesystem::path& file, std::time_t now = std::time(nullptr));

// Replaces the file, whole or not at all, with the store's unexpired persistent cookies,
// private to the user (0600). A file that load_cookie_file() would not take whole is kept
// aside first; when that fails nothing is written.
FileStatus save_cookie_file(const std::filesystem::path& file, std::time_t now = std::time(nullptr));

}  // namespace tolvani
