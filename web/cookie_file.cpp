#include "web/cookie_file.h"

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "base/files.h"
#include "base/run_directory.h"
#include "web/cookie_store.h"

namespace tolvani {

namespace {

constexpr std::string_view kHeader =
    "# Netscape HTTP Cookie File\n# Written by Tolvani; delete it to forget the cookies.\n";

// A cookie line of the Netscape format that will not expire before now.
bool usable_line(std::string_view line, std::time_t now) {
    if (line.starts_with("#HttpOnly_")) line.remove_prefix(10);
    if (line.empty() || line.front() == '#') return false;
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(
            line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    if (fields.size() != 7 || fields[0].empty() || fields[5].empty()) return false;
    for (int flag : {1, 3})
        if (fields[flag] != "TRUE" && fields[flag] != "FALSE") return false;
    long long expires = 0;
    const auto [ptr, ec] = std::from_chars(fields[4].data(), fields[4].data() + fields[4].size(), expires);
    if (ec != std::errc() || ptr != fields[4].data() + fields[4].size()) return false;
    return expires > static_cast<long long>(now);  // 0: a session cookie
}

// Whether file holds contents with permissions already. Most runs receive no cookie, and
// writing the same file again costs two syncs to the disk at every exit.
bool holds_already(const std::filesystem::path& file, std::string_view contents,
                   std::filesystem::perms permissions) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::symlink_status(file, ec);
    if (ec || !std::filesystem::is_regular_file(status) ||
        (status.permissions() & std::filesystem::perms::all) != permissions)
        return false;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    return !ec && size == contents.size() && read_file(file) == contents;
}

}  // namespace

std::filesystem::path cookie_file_path() { return user_data_directory() / "cookies.txt"; }

int load_cookie_file(const std::filesystem::path& file, std::time_t now) {
    const Bytes contents = read_file(file);
    int taken = 0;
    std::size_t start = 0;
    while (start < contents.size()) {
        std::size_t end = contents.find('\n', start);
        if (end == Bytes::npos) end = contents.size();
        std::string_view line(contents.data() + start, end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.find('\0') == std::string_view::npos && usable_line(line, now)) {
            CookieStore::instance().add_cookie_line(line);
            ++taken;
        }
        start = end + 1;
    }
    return taken;
}

bool save_cookie_file(const std::filesystem::path& file, std::time_t now) {
    std::string contents(kHeader);
    for (const std::string& line : CookieStore::instance().cookies()) {
        if (usable_line(line, now)) contents.append(line).append("\n");
    }
    // Cookies are credentials: readable by their owner alone, as browsers keep them.
    constexpr auto kOwnerOnly = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
    if (holds_already(file, contents, kOwnerOnly)) return true;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    return replace_file_atomically(file, contents, kOwnerOnly);
}

}  // namespace tolvani
