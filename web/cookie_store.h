#pragma once
// The process-wide cookie store, shared by every exchange on every thread.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <curl/curl.h>

namespace tolvani {

class CookieStore final {
  public:
    // Lives until the process ends (never destroyed), so exchanges still running while
    // the program exits can use it.
    static CookieStore& instance();

    // The share handle that easy handles attach to (cookies, DNS cache, TLS sessions).
    CURLSH* share() const { return share_; }

    // Stores the cookie name=data (data: value and attributes) for host. Unless the data
    // names a domain that host lies in, the cookie belongs to host. Nothing is stored for
    // an empty name, nor when an equal cookie for host is already held.
    void set_cookie(std::string_view host, std::string_view name, std::string_view data);

    // Adds one cookie given as a Netscape cookie-file line (7 tab-separated fields).
    void add_cookie_line(std::string_view netscape_line);

    // Every stored cookie as a Netscape cookie-file line.
    std::vector<std::string> cookies();
    void clear();

    CookieStore(const CookieStore&) = delete;
    CookieStore& operator=(const CookieStore&) = delete;

  private:
    CookieStore();

    CURLSH* share_ = nullptr;
    std::mutex mutex_;  // guards handle_, used to list and clear
    CURL* handle_ = nullptr;
};

}  // namespace tolvani
