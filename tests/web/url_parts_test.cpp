// Links taken apart by the URL parser: what each part is, and which links it refuses.
#include "web/url_parts.h"

#include <gtest/gtest.h>

#include <string>

namespace tolvani {
namespace {

TEST(ParseUrl, TakesEveryPartApart) {
    struct Case {
        std::string url;
        const char* scheme;
        const char* user_info;
        const char* host;
        int port;
        std::string target;
    };
    const Case cases[] = {
        {"https://host:8443/s/x", "https", "", "host", 8443, "/s/x"},
        {"HTTPS://Pan.Example/s/x", "https", "", "pan.example", 443, "/s/x"},
        {"http://user@host/s/x", "http", "user", "host", 80, "/s/x"},
        {"http://user:pw@host:81/s/x?a=1&b=2#top", "http", "user:pw", "host", 81, "/s/x?a=1&b=2"},
        {"http://[::1]:8080/a?b", "http", "", "[::1]", 8080, "/a?b"},
        {"http://%31%32%37.0.0.1:8/x", "http", "", "127.0.0.1", 8, "/x"},
        {"http://host/a b?c d", "http", "", "host", 80, "/a%20b?c%20d"},
        {"http://host/a\tb\x7f", "http", "", "host", 80, "/a%09b%7F"},
        {"http://host?q=1", "http", "", "host", 80, "/?q=1"},
        {"http://host:/x", "http", "", "host", 80, "/x"},
        // A link with "https://" further on is still a plain one.
        {"http://host/?u=https://other:9", "http", "", "host", 80, "/?u=https://other:9"},
        // A scheme written twice: the second is the host, as the request would take it.
        {"http://HTTP://hostone", "http", "", "http", 80, "//hostone"},
        {"http://host/" + std::string(10'000, 'a'), "http", "", "host", 80, "/" + std::string(10'000, 'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.substr(0, 80));
        const std::optional<UrlParts> parts = parse_url(c.url);
        ASSERT_TRUE(parts.has_value());
        EXPECT_EQ(parts->scheme, c.scheme);
        EXPECT_EQ(parts->user_info, c.user_info);
        EXPECT_EQ(parts->host, c.host);
        EXPECT_EQ(parts->port, c.port);
        EXPECT_EQ(parts->target(), c.target);
        EXPECT_EQ(parts->secure(), std::string(c.scheme) == "https");
    }
}

TEST(ParseUrl, RefusesWhatIsNoLink) {
    const std::string refused[] = {
        "",
        "host/x",           // no scheme
        "http://",          // no host
        "http://:8/x",      // no host before the port
        "http://ho st/",    // a blank in the host
        "http://ho%20st/",  // escaped, it is still one
        "http://h%7Fst/",   // DEL, escaped
        "http://h%00st/",   // a zero byte, escaped
        std::string("http://h\0st/", 12),
        "http://a@b@c/",       // which one is the host?
        "http://host%2F/x",    // a "/" escaped into the host
        "http://[::1/",        // an IPv6 literal left open
        "http://host:99999/",  // no such port
        "http://host:0/",      // nothing listens there
        "http://host:abc/",
        "http://host\\x",
    };
    for (const std::string& url : refused) EXPECT_FALSE(parse_url(url).has_value()) << url;
}

}  // namespace
}  // namespace tolvani
