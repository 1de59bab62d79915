/*
 * Keeps every cookie in one libcurl share handle, which also shares the DNS cache and TLS sessions
 * among every easy handle attached to it, with one mutex per kind of shared data taken through the
 * lock callbacks. set_cookie() and add_cookie_line() each feed one line into the shared jar
 * through a short-lived easy handle. cookies() and clear() go through the long-lived handle_ under
 * mutex_.
 */
#include "web/cookie_store.h"

#include <array>

#include "base/text.h"
#include "web/internet.h"

namespace tolvani {

namespace {

// Allocated once and never freed, so the callbacks still find their mutexes for handles still
// running while the process exits.
std::array<std::mutex, CURL_LOCK_DATA_LAST>& share_locks() {
    static auto* locks = new std::array<std::mutex, CURL_LOCK_DATA_LAST>;
    return *locks;
}

// The access kind is ignored: every lock is exclusive. Kinds outside the array are neither locked
// nor unlocked, which keeps lock and unlock paired.
void lock_share(CURL*, curl_lock_data data, curl_lock_access, void*) {
    if (data >= 0 && data < CURL_LOCK_DATA_LAST) share_locks()[data].lock();
}

void unlock_share(CURL*, curl_lock_data data, void*) {
    if (data >= 0 && data < CURL_LOCK_DATA_LAST) share_locks()[data].unlock();
}

bool iequals(std::string_view a, std::string_view b) { return compare_text(a, b, Case::Insensitive) == 0; }

std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Whether a cookie for domain reaches host.
bool domain_covers(std::string_view domain, std::string_view host) {
    while (!domain.empty() && domain.front() == '.') domain.remove_prefix(1);
    // A domain made only of dots covers no host.
    if (domain.empty()) return false;
    if (iequals(domain, host)) return true;
    // Matches only at a label boundary: "example.com" covers "a.example.com" but not
    // "badexample.com", since the byte before the suffix there is 'd', not '.'.
    return host.size() > domain.size() && host[host.size() - domain.size() - 1] == '.' &&
           iequals(host.substr(host.size() - domain.size()), domain);
}

// The value of the data's domain attribute, "" when it has none.
std::string_view domain_attribute(std::string_view data) {
    // The first segment, name=value, is skipped. The first later attribute named domain in any
    // case wins, e.g. "v; Path=/; Domain=.x.org" gives ".x.org".
    std::size_t pos = data.find(';');
    while (pos != std::string_view::npos) {
        data.remove_prefix(pos + 1);
        pos = data.find(';');
        const std::string_view attribute = trim_blanks(data.substr(0, pos));
        const std::size_t eq = attribute.find('=');
        if (eq != std::string_view::npos && iequals(trim_blanks(attribute.substr(0, eq)), "domain"))
            return trim_blanks(attribute.substr(eq + 1));
    }
    return {};
}

// Tab is allowed because Netscape lines are tab-separated; CR, LF, NUL and every other byte below
// 0x20 reject the input.
bool has_control_bytes(std::string_view s) {
    for (const char c : s)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') return true;
    return false;
}

}  // namespace

CookieStore& CookieStore::instance() {
    static CookieStore* store = new CookieStore;
    return *store;
}

CookieStore::CookieStore() {
    internet_startup();
    share_ = curl_share_init();
    if (share_) {
        curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, lock_share);
        curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, unlock_share);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }
    // An empty COOKIEFILE turns on the cookie engine without reading any file, so this handle can
    // list and clear the shared jar.
    handle_ = curl_easy_init();
    if (handle_ && share_) {
        curl_easy_setopt(handle_, CURLOPT_SHARE, share_);
        curl_easy_setopt(handle_, CURLOPT_COOKIEFILE, "");
    }
}

void CookieStore::set_cookie(std::string_view host, std::string_view name, std::string_view data) {
    name = trim_blanks(name);
    if (name.empty() || host.empty() || has_control_bytes(name) || has_control_bytes(data) ||
        has_control_bytes(host))
        return;
    // The value is the text before the first ';', trimmed, compared below with the stored lines'
    // seventh field.
    const std::string_view value = trim_blanks(data.substr(0, data.find(';')));

    // A response read with the cookie engine on has stored its cookies already.
    for (const std::string& line : cookies()) {
        std::string_view rest = line;
        std::string_view fields[7];
        std::size_t n = 0;
        // A full seven-field line ends with n at 6; one of six fields or fewer ends below 6 and is
        // passed over.
        for (; n < 7; ++n) {
            const std::size_t tab = rest.find('\t');
            fields[n] = rest.substr(0, tab);
            if (tab == std::string_view::npos) break;
            rest.remove_prefix(tab + 1);
        }
        if (n < 6) continue;
        std::string_view domain = fields[0];
        if (domain.starts_with("#HttpOnly_")) domain.remove_prefix(10);
        if (fields[5] == name && fields[6] == value && domain_covers(domain, host)) return;
    }

    std::string line = "Set-Cookie: ";
    line.append(name).append("=").append(data);
    // The cookie belongs to host unless it names a domain that host lies in.
    if (!domain_covers(domain_attribute(data), host)) line.append("; domain=").append(host);
    // libcurl takes at most 50 cookies through one handle in its lifetime, so every cookie
    // goes in through a handle of its own.
    CURL* handle = curl_easy_init();
    // Without the share, the cookie would land in a jar that nobody reads, so nothing is stored.
    if (!handle || !share_) {
        if (handle) curl_easy_cleanup(handle);
        return;
    }
    curl_easy_setopt(handle, CURLOPT_SHARE, share_);
    curl_easy_setopt(handle, CURLOPT_COOKIEFILE, "");
    // The cookie stays in the share after this handle is cleaned up.
    curl_easy_setopt(handle, CURLOPT_COOKIELIST, line.c_str());
    curl_easy_cleanup(handle);
}

void CookieStore::add_cookie_line(std::string_view netscape_line) {
    if (!share_ || has_control_bytes(netscape_line)) return;
    CURL* handle = curl_easy_init();
    if (!handle) return;
    const std::string line(netscape_line);
    curl_easy_setopt(handle, CURLOPT_SHARE, share_);
    curl_easy_setopt(handle, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(handle, CURLOPT_COOKIELIST, line.c_str());
    curl_easy_cleanup(handle);
}

std::vector<std::string> CookieStore::cookies() {
    std::vector<std::string> lines;
    // mutex_ keeps two threads from using handle_ at once for listing and clearing.
    std::lock_guard lock(mutex_);
    if (!handle_) return lines;
    curl_slist* list = nullptr;
    if (curl_easy_getinfo(handle_, CURLINFO_COOKIELIST, &list) != CURLE_OK) return lines;
    // Each line is copied before libcurl's list is freed.
    for (curl_slist* item = list; item; item = item->next) lines.emplace_back(item->data);
    curl_slist_free_all(list);
    return lines;
}

void CookieStore::clear() {
    std::lock_guard lock(mutex_);
    // "ALL" erases every cookie in the shared jar, for every handle attached to the share.
    if (handle_) curl_easy_setopt(handle_, CURLOPT_COOKIELIST, "ALL");
}

}  // namespace tolvani
