#pragma once
// Keeps the cookie store's persistent cookies between runs, in a Netscape cookie file,
// as a system cookie store would. Session cookies are never written.

#include <ctime>
#include <filesystem>

namespace tolvani {

// cookies.txt in the per-user data folder.
std::filesystem::path cookie_file_path();

// Adds the file's unexpired cookies to the cookie store; a missing file, or damaged lines
// in it, are passed over. Returns how many cookies were taken.
int load_cookie_file(const std::filesystem::path& file, std::time_t now = std::time(nullptr));

// Replaces the file atomically with the store's unexpired persistent cookies.
bool save_cookie_file(const std::filesystem::path& file, std::time_t now = std::time(nullptr));

}  // namespace tolvani
