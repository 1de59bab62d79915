#include "web/url_parts.h"

#include <curl/curl.h>

#include <charconv>
#include <memory>

namespace tolvani {

namespace {

struct UrlHandleFree {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlHandleFree>;

// One part as the parser gives it; nullopt when the link has none.
std::optional<std::string> part_of(CURLU* handle, CURLUPart which, unsigned int flags = 0) {
    char* value = nullptr;
    if (curl_url_get(handle, which, &value, flags) != CURLUE_OK || !value) return std::nullopt;
    std::string text(value);
    curl_free(value);
    return text;
}

void lower_ascii(std::string& text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

}  // namespace

// The parser refuses blanks and control bytes anywhere, and a request line needs them
// escaped; in the host an escaped one is still refused once the parser decodes it. The zero
// byte goes the same way, so that the parser's C string ends where the link does.
std::string escape_blanks_and_controls(std::string_view url) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(url.size());
    for (const char c : url) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) {
            out += '%';
            out += kHex[u >> 4];
            out += kHex[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::string UrlParts::target() const { return query.empty() ? path : path + "?" + query; }

std::optional<UrlParts> parse_url(std::string_view url) {
    const UrlHandle handle(curl_url());
    if (!handle) return std::nullopt;
    if (curl_url_set(handle.get(), CURLUPART_URL, escape_blanks_and_controls(url).c_str(), 0) != CURLUE_OK)
        return std::nullopt;

    UrlParts parts;
    std::optional<std::string> scheme = part_of(handle.get(), CURLUPART_SCHEME);
    std::optional<std::string> host = part_of(handle.get(), CURLUPART_HOST);
    const std::optional<std::string> port = part_of(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!scheme || !host || host->empty() || !port) return std::nullopt;
    parts.scheme = std::move(*scheme);
    lower_ascii(parts.scheme);
    parts.host = std::move(*host);
    lower_ascii(parts.host);
    // The parser decodes escapes in the host and lets an escaped DEL through.
    for (const char c : parts.host)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return std::nullopt;
    // The parser allows 0 to 65535; no server listens on port 0.
    const auto [end, error] = std::from_chars(port->data(), port->data() + port->size(), parts.port);
    if (error != std::errc() || end != port->data() + port->size() || parts.port < 1 || parts.port > 65535)
        return std::nullopt;

    if (std::optional<std::string> user = part_of(handle.get(), CURLUPART_USER)) {
        parts.user_info = std::move(*user);
        if (const std::optional<std::string> password = part_of(handle.get(), CURLUPART_PASSWORD))
            parts.user_info += ":" + *password;
    }
    if (std::optional<std::string> path = part_of(handle.get(), CURLUPART_PATH))
        parts.path = std::move(*path);
    if (parts.path.empty()) parts.path.push_back('/');
    if (std::optional<std::string> query = part_of(handle.get(), CURLUPART_QUERY))
        parts.query = std::move(*query);
    return parts;
}

}  // namespace tolvani
