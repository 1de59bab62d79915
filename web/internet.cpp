// The internet handles: the session and its proxies, the connection, and a request's
// address and the reading of its response.
#include "web/internet.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>

#include "web/cookie_store.h"
#include "web/internet_transfer.h"
#include "web/url_parts.h"

namespace tolvani {

namespace {

// A host that the URL parser does not read back as that very host (it would name another
// host, a port, a user or a path) is refused rather than guessed at.
bool usable_host(std::string_view host) {
    if (host.empty()) return false;
    // The host is parsed in a bare URL with path "/": a "/" in it changes the target, an "@" makes
    // user info, and a port or other split-off text leaves a different host, so "a.com:81" is
    // refused.
    const std::optional<UrlParts> parts = parse_url("http://" + std::string(host) + "/");
    // Only the given side is folded, since parse_url lower-cases the parsed host: "Example.COM"
    // matches "example.com".
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return parts && parts->user_info.empty() && parts->target() == "/" &&
           std::equal(host.begin(), host.end(), parts->host.begin(), parts->host.end(),
                      [&](char given, char parsed) { return lower(given) == parsed; });
}

}  // namespace

void internet_startup() {
    static std::once_flag once;
    // call_once runs the global init a single time even when threads call this at once.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

InternetSession::InternetSession(std::string_view agent, InternetAccess access, std::string_view proxy_list)
    : agent_(agent), access_(access) {
    internet_startup();
    // Other sessions keep both proxies empty, and proxy_for returns nullptr for them.
    if (access_ != InternetAccess::Proxy) return;
    // Entries "scheme=host:port" or a bare "host:port", separated by blanks or ";".
    std::size_t pos = 0;
    while (pos < proxy_list.size()) {
        const std::size_t end = proxy_list.find_first_of(" ;", pos);
        const std::string_view entry =
            proxy_list.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        // pos moves past the separator, or to the end when none is left, so "a;;b" yields "a", an
        // empty entry that is skipped, and "b".
        pos = end == std::string_view::npos ? proxy_list.size() : end + 1;
        if (entry.empty()) continue;
        const std::size_t eq = entry.find('=');
        if (eq == std::string_view::npos) {
            // Later entries overwrite earlier ones: "p:1 http=q:2" gives http q:2 and https p:1;
            // keys other than http and https are ignored.
            http_proxy_ = https_proxy_ = std::string(entry);
        } else if (starts_with_ignoring_case(entry, "http=")) {
            http_proxy_ = std::string(entry.substr(eq + 1));
        } else if (starts_with_ignoring_case(entry, "https=")) {
            https_proxy_ = std::string(entry.substr(eq + 1));
        }
    }
}

const std::string* InternetSession::proxy_for(bool secure) const {
    if (access_ != InternetAccess::Proxy) return nullptr;
    const std::string& proxy = secure ? https_proxy_ : http_proxy_;
    // A proxy session with no entry for this kind gets the empty none_, so the request goes
    // direct.
    return proxy.empty() ? &none_ : &proxy;
}

// A closed session or a refused host leaves session_ null, which makes every request on this
// connection invalid; the session must outlive the connection.
InternetConnection::InternetConnection(const InternetSession& session, std::string_view host, int port)
    : session_(session.valid() && usable_host(host) ? &session : nullptr), host_(host), port_(port) {}

InternetRequest::InternetRequest(const InternetConnection& connection, std::string_view method,
                                 std::string_view path, std::string_view version, std::uint32_t flags) {
    if (!connection.valid()) return;
    auto transfer = std::make_unique<Transfer>();
    transfer->easy = curl_easy_init();
    if (!transfer->easy) return;
    transfer->session = connection.session();
    transfer->method = method;
    transfer->version = version;
    transfer->flags = flags;
    const bool secure = (flags & kFlagSecure) != 0;
    transfer->url = std::string(secure ? "https://" : "http://") + connection.host() + ":" +
                    std::to_string(connection.port()) + escape_blanks_and_controls(path.empty() ? "/" : path);
    transfer_ = std::move(transfer);
}

InternetRequest::~InternetRequest() = default;

bool InternetRequest::valid() const { return transfer_ && transfer_->easy; }

void InternetRequest::close() { transfer_.reset(); }

std::size_t InternetRequest::read(char* buffer, std::size_t size) {
    if (!transfer_ || !buffer) return 0;
    Transfer& t = *transfer_;
    // read_position never passes body.size(): with 10 bytes, 7 already read and size 5, n is 3.
    const std::size_t n = std::min(size, t.body.size() - t.read_position);
    t.body.copy(buffer, n, t.read_position);
    t.read_position += n;
    return n;
}

std::string InternetRequest::read_rest() {
    if (!transfer_) return {};
    Transfer& t = *transfer_;
    std::string rest;
    // With nothing read the body is handed over by swap; otherwise the unread tail is copied and
    // the body cleared, so a later read returns 0.
    if (t.read_position == 0) {
        rest.swap(t.body);
    } else {
        rest.assign(t.body, t.read_position);
        t.body.clear();
    }
    t.read_position = 0;
    return rest;
}

std::size_t InternetRequest::query_data_available() const {
    return transfer_ ? transfer_->body.size() - transfer_->read_position : 0;
}

const std::string& InternetRequest::raw_headers() const {
    static const std::string none;
    return transfer_ ? transfer_->headers : none;
}

int InternetRequest::status() const { return transfer_ ? transfer_->status : 0; }

// Other rather than None without a transfer, so a request that was never made does not read as
// complete.
TransferError InternetRequest::error() const { return transfer_ ? transfer_->error : TransferError::Other; }

const std::string& InternetRequest::final_url() const {
    static const std::string none;
    return transfer_ ? transfer_->effective_url : none;
}

void internet_set_cookie(std::string_view url, std::string_view name, std::string_view data) {
    // The cookie is kept under the parsed, lower-cased host; a URL the parser refuses stores
    // nothing.
    if (const std::optional<UrlParts> parts = parse_url(url))
        CookieStore::instance().set_cookie(parts->host, name, data);
}

}  // namespace tolvani
