#include "web/cookie_file.h"

#include <array>
#include <charconv>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/files.h"
#include "base/run_directory.h"
#include "base/text.h"
#include "web/cookie_store.h"

namespace tolvani {

namespace {

constexpr std::string_view kHeader =
    "# Netscape HTTP Cookie File\n# Written by Tolvani; delete it to forget the cookies.\n";

// A line of the Netscape format: 7 tab-separated fields, a domain, two TRUE/FALSE flags,
// an expiry (0: a session cookie) and a name.
struct CookieLine {
    std::string_view domain;  // without "#HttpOnly_"
    long long expires = 0;
};

std::optional<CookieLine> parse_cookie_line(std::string_view line) {
    if (line.starts_with("#HttpOnly_")) line.remove_prefix(10);
    std::array<std::string_view, 7> fields;
    std::size_t n = 0;
    for (std::size_t start = 0;; ++n) {
        const std::size_t tab = line.find('\t', start);
        if (n == fields.size()) return std::nullopt;  // more than 7 fields
        fields[n] = line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    if (n != 6 || fields[0].empty() || fields[5].empty()) return std::nullopt;
    for (int flag : {1, 3})
        if (fields[flag] != "TRUE" && fields[flag] != "FALSE") return std::nullopt;
    CookieLine cookie{fields[0], 0};
    const auto [ptr, ec] =
        std::from_chars(fields[4].data(), fields[4].data() + fields[4].size(), cookie.expires);
    if (ec != std::errc() || ptr != fields[4].data() + fields[4].size()) return std::nullopt;
    return cookie;
}

bool usable_line(std::string_view line, std::time_t now) {
    const std::optional<CookieLine> cookie = parse_cookie_line(line);
    return cookie && cookie->expires > static_cast<long long>(now);
}

// Goes through the file's lines once, handing each cookie line to be taken to take (when
// given), within the limits; the status says whether the file was taken whole.
template <typename Take>
FileStatus scan_cookie_file(std::string_view contents, std::time_t now, Take&& take) {
    FileStatus status;
    const auto fault = [&status](FileFault kind) {
        if (status) status = {kind, 0};
    };
    int taken = 0;
    std::unordered_map<std::string, int> per_domain;
    std::size_t start = 0;
    while (start < contents.size()) {
        std::size_t end = contents.find('\n', start);
        if (end == std::string_view::npos) end = contents.size();
        std::string_view line = contents.substr(start, end - start);
        start = end + 1;
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty() || (line.front() == '#' && !line.starts_with("#HttpOnly_"))) continue;
        const std::optional<CookieLine> cookie =
            line.find('\0') == std::string_view::npos ? parse_cookie_line(line) : std::nullopt;
        if (!cookie) {
            fault(FileFault::Damaged);
            continue;
        }
        if (cookie->expires <= static_cast<long long>(now)) continue;  // expired, or a session's
        std::string_view domain = cookie->domain;
        while (domain.starts_with('.')) domain.remove_prefix(1);
        int& of_domain = per_domain[to_lower(domain)];
        if (taken >= kMaxCookies || of_domain >= kMaxCookiesPerDomain) {
            fault(FileFault::TooLarge);
            continue;
        }
        ++of_domain;
        ++taken;
        take(line);
    }
    return status;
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

CookieFileLoad load_cookie_file(const std::filesystem::path& file, std::time_t now) {
    const FileRead read = read_file_checked(file, kMaxCookieFileBytes);
    CookieFileLoad load;
    if (!read.status) {
        load.status = read.status;
        return load;
    }
    load.status = scan_cookie_file(read.bytes, now, [&load](std::string_view line) {
        CookieStore::instance().add_cookie_line(line);
        ++load.taken;
    });
    return load;
}

FileStatus save_cookie_file(const std::filesystem::path& file, std::time_t now) {
    std::string contents(kHeader);
    for (const std::string& line : CookieStore::instance().cookies()) {
        if (usable_line(line, now)) contents.append(line).append("\n");
    }
    // Cookies are credentials: readable by their owner alone, as browsers keep them.
    constexpr auto kOwnerOnly = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
    if (holds_already(file, contents, kOwnerOnly)) return {};
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    // What this run could not take is not written over: the user may still want it.
    const FileRead existing = read_file_checked(file, kMaxCookieFileBytes);
    if (existing.exists &&
        (!existing.status || !scan_cookie_file(existing.bytes, now, [](std::string_view) {})))
        if (FileStatus kept = keep_aside(file); !kept) return kept;
    return replace_file_atomically(file, contents, kOwnerOnly);
}

}  // namespace tolvani
