// Sending an InternetRequest through libcurl: its options, headers and callbacks, the pool
// of multi handles, and what a failed transfer was.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <stop_token>
#include <vector>

#include "web/cookie_store.h"
#include "web/internet.h"
#include "web/internet_transfer.h"

namespace tolvani {

namespace {

constexpr long kMaxRedirects = 20;

// Idle multi handles keep their connections open, so the next exchange with the same
// server reuses one, as the classic internet service does. A handle is used by one
// exchange at a time.
class MultiPool final {
  public:
    CURLM* take() {
        {
            std::lock_guard lock(mutex_);
            if (!idle_.empty()) {
                CURLM* multi = idle_.back();
                idle_.pop_back();
                return multi;
            }
        }
        return curl_multi_init();
    }

    void give_back(CURLM* multi) {
        {
            std::lock_guard lock(mutex_);
            if (idle_.size() < kMaxIdle) {
                idle_.push_back(multi);
                return;
            }
        }
        curl_multi_cleanup(multi);
    }

  private:
    static constexpr std::size_t kMaxIdle = 8;
    std::mutex mutex_;
    std::vector<CURLM*> idle_;
};

MultiPool& multi_pool() {
    static auto* pool = new MultiPool;  // never destroyed: exchanges may outlive main()
    return *pool;
}

TransferError transfer_error_of(CURLcode result) {
    switch (result) {
        case CURLE_OK:
            return TransferError::None;
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
            return TransferError::BadAddress;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return TransferError::NameNotFound;
        case CURLE_COULDNT_CONNECT:
            return TransferError::ConnectFailed;
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
            return TransferError::ConnectionLost;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_CRL_BADFILE:
            return TransferError::Tls;
        case CURLE_OPERATION_TIMEDOUT:
            return TransferError::TimedOut;
        case CURLE_ABORTED_BY_CALLBACK:
            return TransferError::Stopped;
        default:
            return TransferError::Other;
    }
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<InternetRequest::Transfer*>(user);
    const std::size_t n = size * count;
    const std::size_t room = kMaxBodyBytes - std::min(kMaxBodyBytes, transfer->body.size());
    transfer->body.append(data, std::min(n, room));
    if (n <= room) return n;
    transfer->too_large = true;  // over the limit: keep what fits and end the transfer
    return 0;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<InternetRequest::Transfer*>(user);
    const std::size_t n = size * count;
    std::string_view line(data, n);
    // Every hop of a redirect (and an interim 100 response) brings its own status line;
    // only the final response's headers are kept.
    if (line.starts_with("HTTP/")) transfer->headers.clear();
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.empty() && transfer->body.empty()) {
        // End of a response's headers: make room for the announced body at once.
        curl_off_t length = -1;
        if (curl_easy_getinfo(transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
            length > 0)
            transfer->body.reserve(static_cast<std::size_t>(std::min<curl_off_t>(length, kMaxBodyBytes)));
    }
    if (transfer->headers.size() + line.size() + 2 > kMaxBodyBytes) return 0;
    transfer->headers.append(line).append("\r\n");
    return n;
}

bool has_header_line(std::string_view header_text, std::string_view name) {
    std::size_t pos = 0;
    while (pos <= header_text.size()) {
        std::size_t end = header_text.find('\n', pos);
        if (end == std::string_view::npos) end = header_text.size();
        std::string_view line = header_text.substr(pos, end - pos);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        if (starts_with_ignoring_case(line, name) && line.size() > name.size() && line[name.size()] == ':')
            return true;
        pos = end + 1;
    }
    return false;
}

// The header text as libcurl's list: one entry per non-empty line. A line whose value is
// blank is written "Name;", libcurl's way of sending a header with an empty value.
curl_slist* header_list_from(std::string_view header_text) {
    curl_slist* list = nullptr;
    auto add = [&list](const std::string& line) {
        if (curl_slist* grown = curl_slist_append(list, line.c_str())) list = grown;
    };
    std::size_t pos = 0;
    while (pos < header_text.size()) {
        std::size_t end = header_text.find('\n', pos);
        if (end == std::string_view::npos) end = header_text.size();
        std::string_view line = header_text.substr(pos, end - pos);
        pos = end + 1;
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.find('\0') != std::string_view::npos) continue;
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos &&
            line.find_first_not_of(" \t", colon + 1) == std::string_view::npos) {
            add(std::string(line.substr(0, colon)) + ";");
        } else {
            add(std::string(line));
        }
    }
    return list;
}

}  // namespace

bool InternetRequest::send(std::string_view header_text, std::string_view body, std::stop_token stop) {
    if (!valid() || transfer_->sent) return false;
    Transfer& t = *transfer_;
    t.sent = true;
    t.error = TransferError::Other;  // until the transfer says otherwise
    CURL* easy = t.easy;
    const bool secure = (t.flags & kFlagSecure) != 0;

    curl_easy_setopt(easy, CURLOPT_URL, t.url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075700
    // A transfer stopped while its name is still being looked up ends at once: the lookup
    // thread is left to finish on its own instead of being waited for, however long the
    // name server takes.
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
#endif
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION,
                     t.version == "HTTP/1.0" ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, t.session->agent().c_str());
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Certificates are always checked; TOLVANI_CA_FILE only says which authorities to
    // trust (a company's own CA, or a test CA) in place of the system's list.
    if (const char* authorities = std::getenv("TOLVANI_CA_FILE"); authorities && *authorities)
        curl_easy_setopt(easy, CURLOPT_CAINFO, authorities);
    if (const std::string* proxy = t.session->proxy_for(secure)) {
        // A proxy of our own is used for every host: no_proxy from the environment
        // does not apply to it.
        curl_easy_setopt(easy, CURLOPT_PROXY, proxy->c_str());
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
    }

    const bool follow = (t.flags & kFlagNoAutoRedirect) == 0;
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, follow ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR,
                     secure                                        ? "https"
                     : (t.flags & kFlagIgnoreRedirectToHttps) != 0 ? "http,https"
                                                                   : "http");

    CookieStore& cookies = CookieStore::instance();
    if (cookies.share()) curl_easy_setopt(easy, CURLOPT_SHARE, cookies.share());
    // The cookie engine both sends stored cookies and keeps received ones.
    if ((t.flags & kFlagNoCookies) == 0) curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");

    // Headers libcurl would add of its own accord, named with an empty value to leave them out.
    std::vector<const char*> left_out;
    if (!has_header_line(header_text, "Expect")) left_out.push_back("Expect:");
    if (t.method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (t.method == "POST") {
        t.post_body = body;
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.post_body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, t.post_body.data());
        // Only the caller's header text says what the body is.
        if (!has_header_line(header_text, "Content-Type")) left_out.push_back("Content-Type:");
    } else if (t.method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, t.method.c_str());
    }
    t.header_list = header_list_from(header_text);
    for (const char* name : left_out)
        if (curl_slist* grown = curl_slist_append(t.header_list, name)) t.header_list = grown;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.header_list);

    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);

    // The multi interface lets a stop request wake the transfer at once, even while the
    // server sends nothing.
    CURLM* multi = multi_pool().take();
    if (!multi) return false;
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
        multi_pool().give_back(multi);
        return false;
    }
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    {
        std::atomic<bool> aborted{false};
        std::stop_callback abort_on_stop(stop, [&aborted, multi] {
            aborted.store(true);
            curl_multi_wakeup(multi);
        });
        int running = 1;
        while (!aborted.load()) {
            if (curl_multi_perform(multi, &running) != CURLM_OK) break;
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
                if (message->msg == CURLMSG_DONE) result = message->data.result;
            }
            if (running == 0) break;
            if (curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK) break;
        }
    }
    char* effective = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
        transfer_->effective_url = effective;
    long status = 0;
    if (curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK)
        transfer_->status = static_cast<int>(status);
    curl_multi_remove_handle(multi, easy);
    multi_pool().give_back(multi);
    transfer_->error = t.too_large ? TransferError::TooLarge : transfer_error_of(result);
    return result == CURLE_OK;
}

}  // namespace tolvani
