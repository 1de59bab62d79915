/*
 * Reduces a link to a key for comparing rows. It cuts the fragment, drops the scheme when the text
 * before "://" is a valid scheme, and lower-cases the host. Trailing slashes are trimmed from the
 * path, while the path's case and the query stay as they are.
 */
#include "results/link_key.h"

#include <cctype>

namespace tolvani {

std::string link_key(std::string_view link) {
    link = link.substr(0, link.find('#'));
    if (const std::size_t scheme = link.find("://"); scheme != std::string_view::npos) {
        // A scheme is letters, digits, "+", "-" and "." only; "?a=b://c" has none.
        bool is_scheme = scheme > 0;
        for (char c : link.substr(0, scheme))
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'))
                is_scheme = false;
        if (is_scheme) link.remove_prefix(scheme + 3);
    }
    // The host ends at the first "/" or "?"; when there is neither, the whole rest is the host.
    const std::size_t path_at = link.find_first_of("/?");
    std::string key(link.substr(0, path_at));
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (path_at == std::string_view::npos) return key;
    std::string_view rest = link.substr(path_at);
    const std::size_t query_at = rest.find('?');
    // Trailing slashes are trimmed only in front of the query: "/s/1x/?a" becomes "/s/1x?a".
    std::string_view path = rest.substr(0, query_at);
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    key += path;
    if (query_at != std::string_view::npos) key += rest.substr(query_at);
    return key;
}

}  // namespace tolvani
