#pragma once
// Judging one link by its page, and finding out which code page the result pages are
// written in. Neither knows of the window: the window's checks and the command line both
// use them.

#include <optional>
#include <string>
#include <string_view>

#include "base/text.h"
#include "results/result.h"
#include "web/fetch_page.h"

namespace tolvani {

enum class PageEncoding { Gbk, Utf8 };

// What a probed page declares between "charset" and "<title" (case matched).
enum class DeclaredEncoding { Utf8, Gbk, Neither };

// What a page declares between "charset" and "<title" (spaces removed first).
DeclaredEncoding declared_encoding(std::string_view page);

// A link's page as it was fetched, to be judged afterwards: the probe fetches the first
// link's page once, learns the code page from it and judges it as that link's page too.
struct FetchedLink {
    bool blank = false;  // the link is empty: nothing was fetched
    Bytes body;          // as fetch_page returns it
    FetchOutcome outcome;
};

// Fetches url's page; nullopt when the calling thread was asked to stop, so a page cut
// short is never judged.
std::optional<FetchedLink> fetch_link(std::string_view url);

// Fetches url's page and reads its declaration; nullopt when the calling thread was asked
// to stop.
std::optional<DeclaredEncoding> probe_encoding(std::string_view url);

// Why a check came to its state.
enum class LinkReason {
    PageArrived,     // Exists: a page arrived and its title does not say the link is gone
    TitleSaysGone,   // Gone: the title contains "链接不存在"
    HttpGone,        // Gone: the server answers 404 or 410
    HttpError,       // Unknown: any other status of 400 and above
    EmptyLink,       // Unknown: nothing to fetch
    BadUrl,          // Unknown: the URL parser refuses the link, so nothing was fetched
    BadAddress,      // Unknown: the link is not an address that can be fetched
    TimedOut,        // Unknown: no answer within the time limit
    NameNotFound,    // Unknown: the host name could not be looked up
    ConnectFailed,   // Unknown: refused or unreachable
    ConnectionLost,  // Unknown: the connection broke before the page was whole
    Tls,             // Unknown: TLS failed or the certificate is not trusted
    Failed,          // Unknown: anything else (or the check was stopped)
};

struct LinkVerdict {
    LinkState state = LinkState::Unknown;
    LinkReason reason = LinkReason::Failed;
    int http_status = 0;  // the final response's status; 0 when none arrived
};

// Whether the page's title says the link is gone ("链接不存在"), with the page read as
// URL-encoded text in the given code page and then in the other one.
bool page_says_gone(std::string_view page, PageEncoding encoding);

// Judges a fetched page. The title is looked for "链接不存在" with the page read as
// URL-encoded text in the given code page, and then in the other one, so a dead page is
// found whichever code page it is written in.
LinkVerdict judge_link(const FetchedLink& fetched, PageEncoding encoding);

// fetch_link, then judge_link; Unknown (reason Failed) when the fetch was stopped.
LinkVerdict link_state(std::string_view url, PageEncoding encoding);

// A short machine-readable reason: "ok", "title", "http-404", "http-503", "empty",
// "bad-url", "malformed", "timeout", "dns", "connect", "reset", "tls", "failed".
std::string reason_code(const LinkVerdict& verdict);
// The reason as the window shows it (GBK): 页面正常, 链接不存在, HTTP 404, 超时, …
Text reason_text(const LinkVerdict& verdict);

}  // namespace tolvani
