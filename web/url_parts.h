#pragma once
// A link taken apart by libcurl's URL parser. Whatever needs a piece of a link (the host a
// check is counted against, the server and port a fetch connects to, the host a cookie
// belongs to) asks here instead of searching the text for "://", "@" or ":".

#include <optional>
#include <string>
#include <string_view>

namespace tolvani {

struct UrlParts {
    std::string scheme;     // lower case: "http", "https", ...
    std::string user_info;  // "user" or "user:password" before the "@"; "" when none. Never the host.
    std::string host;       // lower case, percent-escapes decoded; an IPv6 literal keeps its brackets
    int port = 0;           // the one written in the link, else the scheme's own (80, 443)
    std::string path;       // "/" at least; percent-escapes kept as written
    std::string query;      // what follows "?", without it; "" when none

    bool secure() const { return scheme == "https"; }
    // What the request line asks for: the path, then "?" and the query when there is one.
    // The fragment is never sent.
    std::string target() const;
};

// The link's parts; nullopt when the parser refuses it: no scheme or no host, a host with
// blanks, control bytes, "@", "/" or other characters a host cannot hold, an IPv6 literal
// left open, a port that is not 1 to 65535. Blanks and control bytes elsewhere are
// percent-escaped first, as a request line needs them ("/a b" is "/a%20b").
std::optional<UrlParts> parse_url(std::string_view url);

// The text with blanks, control bytes and DEL percent-escaped ("%20"): how they travel in
// a request line and reach the parser.
std::string escape_blanks_and_controls(std::string_view url);

}  // namespace tolvani
