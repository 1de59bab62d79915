#pragma once
// A small internet layer over libcurl, shaped like the classic synchronous calls: an
// internet handle (agent, proxy), a connection (host, port) and a request (method,
// path, version, flags) that is sent once and then read in pieces. Each object closes
// itself when destroyed or when close() is called; close them request first.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>

#include "web/transfer_error.h"

namespace tolvani {

// Request flags with the values of the classic internet service.
inline constexpr std::uint32_t kFlagReload = 0x80000000;     // no cache here: no effect
inline constexpr std::uint32_t kFlagNeedFile = 0x00000010;   // no cache here: no effect
inline constexpr std::uint32_t kFlagNoCookies = 0x00080000;  // neither send nor keep stored cookies
inline constexpr std::uint32_t kFlagNoAutoRedirect = 0x00200000;
inline constexpr std::uint32_t kFlagSecure = 0x00800000;  // TLS, certificates checked
// Allows redirects from http to https; without it only same-scheme redirects are taken
// (a secure request is never redirected to plain http).
inline constexpr std::uint32_t kFlagIgnoreRedirectToHttps = 0x00004000;

// A response body is never kept beyond this many bytes: a hostile server cannot exhaust
// memory. The body stops growing there and the transfer ends, failed as TooLarge. A result
// page runs to about 300 KB; 16 MB leaves room for any real page.
inline constexpr std::size_t kMaxBodyBytes = 16u * 1024u * 1024u;

enum class InternetAccess { Direct = 1, Proxy = 3 };

// Makes libcurl ready; call once before starting any thread that uses it (repeated
// calls are harmless).
void internet_startup();

class InternetSession final {
  public:
    // Direct: no proxy of our own, so the standard http_proxy / https_proxy / no_proxy
    // environment is honoured. Proxy: proxy_list as "http=host:port" (a proxy for plain
    // http requests; secure requests go direct) or a bare "host:port" for both.
    InternetSession(std::string_view agent, InternetAccess access, std::string_view proxy_list);
    bool valid() const { return !closed_; }
    void close() { closed_ = true; }

    const std::string& agent() const { return agent_; }
    // The proxy for a request of the given kind: nullptr to leave the environment in
    // charge, "" for no proxy, or the proxy's address.
    const std::string* proxy_for(bool secure) const;

  private:
    std::string agent_;
    InternetAccess access_;
    std::string http_proxy_;
    std::string https_proxy_;
    std::string none_;
    bool closed_ = false;
};

class InternetConnection final {
  public:
    InternetConnection(const InternetSession& session, std::string_view host, int port);
    bool valid() const { return session_ != nullptr; }
    void close() { session_ = nullptr; }

    const InternetSession* session() const { return session_; }
    const std::string& host() const { return host_; }
    int port() const { return port_; }

  private:
    const InternetSession* session_;
    std::string host_;
    int port_;
};

class InternetRequest final {
  public:
    InternetRequest(const InternetConnection& connection, std::string_view method, std::string_view path,
                    std::string_view version, std::uint32_t flags);
    ~InternetRequest();
    InternetRequest(const InternetRequest&) = delete;
    InternetRequest& operator=(const InternetRequest&) = delete;

    bool valid() const;
    // Sends the request with header_text (lines ending in "\r\n") and body, and takes the
    // whole response. A stop request aborts the transfer at once. false on failure
    // (nothing or only part of the response then arrived).
    bool send(std::string_view header_text, std::string_view body, std::stop_token stop = {});
    // Up to size bytes of the body; 0 at its end or when nothing arrived.
    std::size_t read(char* buffer, std::size_t size);
    // Everything of the body not read yet, at once (handed over without a copy).
    std::string read_rest();
    // How many body bytes are ready to be read.
    std::size_t query_data_available() const;
    // The final response's status line and header lines, each ending in "\r\n", with the
    // closing empty line; "" when no response arrived.
    const std::string& raw_headers() const;
    // Where the request ended after following redirects; "" when nothing was sent.
    const std::string& final_url() const;
    // The final response's HTTP status; 0 when no response arrived.
    int status() const;
    // Why send() failed; None after a complete response.
    TransferError error() const;
    void close();

    struct Transfer;

  private:
    std::unique_ptr<Transfer> transfer_;
};

// Stores one cookie for url ("http://host") in the process-wide cookie store: name and
// data (the value followed by its attributes, as in a Set-Cookie line).
void internet_set_cookie(std::string_view url, std::string_view name, std::string_view data);

}  // namespace tolvani
