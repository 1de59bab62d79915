#include "linkcheck/link_state.h"

#include <array>

#include "base/codepage.h"
#include "base/text_extract.h"
#include "base/threads.h"
#include "base/url_decode.h"
#include "web/fetch_page.h"

namespace tolvani {

namespace {

// The marker's first character, in each code page a page may be read in.
constexpr std::string_view kMarkerLeadGbk = "\xC1\xB4";       // 链 in GBK
constexpr std::string_view kMarkerLeadUtf8 = "\xE9\x93\xBE";  // 链 in UTF-8

// The text the title is read from: the (decoded) page in the given code page, without spaces.
Text readable(std::string_view decoded, PageEncoding encoding) {
    return remove_spaces(encoding == PageEncoding::Utf8 ? utf8_to_gbk(decoded) : Text(decoded));
}

bool marker_in_title(std::string_view text) {
    static const Text gone_marker = utf8_to_gbk("链接不存在");
    const Text title = text_between(text, "<title>", "</title>", std::nullopt, Case::Insensitive);
    return find_text(title, gone_marker) > 0;
}

// Whether the text holds "<title>" and a "</title>" after it, as text_between looks for them.
bool title_is_whole(std::string_view text) {
    const int open = find_text(text, "<title>", 1, Case::Insensitive);
    return open > 0 &&
           find_text(mid(text, open + 7, text_length(text)), "</title>", 1, Case::Insensitive) > 0;
}

std::size_t find_ignoring_case(std::string_view text, std::string_view sought, std::size_t from) {
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t at = from; at + sought.size() <= text.size(); ++at) {
        std::size_t k = 0;
        while (k < sought.size() && fold(text[at + k]) == sought[k]) ++k;
        if (k == sought.size()) return at;
    }
    return std::string_view::npos;
}

// The page up to the end of its first "</title>" after a "<title>" (bytes compared, letters
// in either case), or all of it. Converting and stripping a part that ends in ">" give the
// start of what the whole page gives (">" ends a character in either code page), so when
// the title is whole in that part it is the page's title.
std::string_view up_to_title_end(std::string_view decoded) {
    const std::size_t open = find_ignoring_case(decoded, "<title>", 0);
    if (open == std::string_view::npos) return decoded;
    const std::size_t close = find_ignoring_case(decoded, "</title>", open + 7);
    return close == std::string_view::npos ? decoded : decoded.substr(0, close + 8);
}

// The page's title, read as URL-encoded text (already decoded) in the given code page and
// stripped of spaces, says the link is gone.
bool title_says_gone(std::string_view decoded, PageEncoding encoding) {
    const std::string_view head = up_to_title_end(decoded);
    if (head.size() < decoded.size()) {
        const Text text = readable(head, encoding);
        if (title_is_whole(text)) return marker_in_title(text);
    }
    return marker_in_title(readable(decoded, encoding));
}

PageEncoding other(PageEncoding encoding) {
    return encoding == PageEncoding::Utf8 ? PageEncoding::Gbk : PageEncoding::Utf8;
}

LinkReason reason_of(TransferError error) {
    switch (error) {
        case TransferError::BadUrl:
            return LinkReason::BadUrl;
        case TransferError::BadAddress:
            return LinkReason::BadAddress;
        case TransferError::NameNotFound:
            return LinkReason::NameNotFound;
        case TransferError::ConnectFailed:
            return LinkReason::ConnectFailed;
        case TransferError::ConnectionLost:
            return LinkReason::ConnectionLost;
        case TransferError::Tls:
            return LinkReason::Tls;
        case TransferError::TimedOut:
            return LinkReason::TimedOut;
        case TransferError::None:
        case TransferError::Stopped:
        case TransferError::TooLarge:
        case TransferError::Other:
            break;
    }
    return LinkReason::Failed;
}

}  // namespace

bool page_says_gone(std::string_view page, PageEncoding encoding) {
    // Most pages are alive, and most of them could not say so in either reading: removing
    // spaces, finding the title and matching whole characters never make the marker's
    // first character out of bytes that are not there, and in the UTF-8 reading only 链
    // itself converts to it. Such a page is answered without converting it at all.
    const Text decoded = url_decode(page, false);
    const bool gbk_may = decoded.find(kMarkerLeadGbk) != Text::npos;
    const bool utf8_may = decoded.find(kMarkerLeadUtf8) != Text::npos;
    if (!gbk_may && !utf8_may) return false;
    // url_decode(page, true) is the same decoding converted from UTF-8 afterwards.
    const auto says_gone = [&](PageEncoding reading) {
        return (reading == PageEncoding::Utf8 ? utf8_may : gbk_may) && title_says_gone(decoded, reading);
    };
    return says_gone(encoding) || says_gone(other(encoding));
}

DeclaredEncoding declared_encoding(std::string_view page) {
    const Text segment =
        text_between(remove_spaces(bytes_to_text(page)), "charset", "<title", std::nullopt, Case::Sensitive);
    if (find_text(segment, "utf-8") > 0) return DeclaredEncoding::Utf8;
    if (find_text(segment, "gb2312") > 0) return DeclaredEncoding::Gbk;
    return DeclaredEncoding::Neither;
}

std::optional<FetchedLink> fetch_link(std::string_view url) {
    FetchedLink fetched;
    if (trim(url).empty()) {
        fetched.blank = true;
        return fetched;
    }
    FetchOptions options;
    options.outcome = &fetched.outcome;
    fetched.body = fetch_page(url, options);
    if (fetched.outcome.stopped || stop_requested()) return std::nullopt;
    return fetched;
}

std::optional<DeclaredEncoding> probe_encoding(std::string_view url) {
    const std::optional<FetchedLink> fetched = fetch_link(url);
    if (!fetched) return std::nullopt;
    return declared_encoding(fetched->body);
}

LinkVerdict link_state(std::string_view url, PageEncoding encoding) {
    const std::optional<FetchedLink> fetched = fetch_link(url);
    return fetched ? judge_link(*fetched, encoding) : LinkVerdict{};
}

LinkVerdict judge_link(const FetchedLink& fetched, PageEncoding encoding) {
    LinkVerdict verdict;
    if (fetched.blank) {
        verdict.reason = LinkReason::EmptyLink;
        return verdict;
    }
    const FetchOutcome& outcome = fetched.outcome;
    const Bytes& body = fetched.body;
    verdict.http_status = outcome.http_status;
    if (outcome.timed_out) {
        verdict.reason = LinkReason::TimedOut;
        return verdict;
    }
    const std::string_view page = std::string_view(body).substr(0, body.find('\0'));
    if (outcome.transfer_failed) {
        // A page cut short may still have said, before it broke off, that the link is gone.
        if (!page.empty() && page_says_gone(page, encoding)) {
            verdict.state = LinkState::Gone;
            verdict.reason = LinkReason::TitleSaysGone;
        } else {
            verdict.reason = reason_of(outcome.error);
        }
        return verdict;
    }
    if (page_says_gone(page, encoding)) {
        verdict.state = LinkState::Gone;
        verdict.reason = LinkReason::TitleSaysGone;
    } else if (outcome.http_status == 404 || outcome.http_status == 410) {
        verdict.state = LinkState::Gone;
        verdict.reason = LinkReason::HttpGone;
    } else if (outcome.http_status >= 400) {
        verdict.reason = LinkReason::HttpError;
    } else {
        verdict.state = LinkState::Exists;
        verdict.reason = LinkReason::PageArrived;
    }
    return verdict;
}

std::string reason_code(const LinkVerdict& verdict) {
    switch (verdict.reason) {
        case LinkReason::PageArrived:
            return "ok";
        case LinkReason::TitleSaysGone:
            return "title";
        case LinkReason::HttpGone:
        case LinkReason::HttpError:
            return "http-" + std::to_string(verdict.http_status);
        case LinkReason::EmptyLink:
            return "empty";
        case LinkReason::BadUrl:
            return "bad-url";
        case LinkReason::BadAddress:
            return "malformed";
        case LinkReason::TimedOut:
            return "timeout";
        case LinkReason::NameNotFound:
            return "dns";
        case LinkReason::ConnectFailed:
            return "connect";
        case LinkReason::ConnectionLost:
            return "reset";
        case LinkReason::Tls:
            return "tls";
        case LinkReason::Failed:
            break;
    }
    return "failed";
}

namespace {

// A reason's words in UTF-8 (the HTTP reasons show their status instead).
std::string_view reason_words(LinkReason reason) {
    switch (reason) {
        case LinkReason::PageArrived:
            return "页面正常";
        case LinkReason::TitleSaysGone:
            return "链接不存在";
        case LinkReason::EmptyLink:
            return "空链接";
        case LinkReason::BadUrl:
            return "链接无法解析";
        case LinkReason::BadAddress:
            return "链接格式无效";
        case LinkReason::TimedOut:
            return "超时";
        case LinkReason::NameNotFound:
            return "找不到域名";
        case LinkReason::ConnectFailed:
            return "无法连接";
        case LinkReason::ConnectionLost:
            return "连接中断";
        case LinkReason::Tls:
            return "证书无效";
        case LinkReason::HttpGone:
        case LinkReason::HttpError:
        case LinkReason::Failed:
            break;
    }
    return "无法获取页面";
}

}  // namespace

Text reason_text(const LinkVerdict& verdict) {
    if (verdict.reason == LinkReason::HttpGone || verdict.reason == LinkReason::HttpError)
        return "HTTP " + std::to_string(verdict.http_status);
    // Each text converted once: a check marks every row with one.
    constexpr std::size_t kReasons = static_cast<std::size_t>(LinkReason::Failed) + 1;
    static const std::array<Text, kReasons> converted = [] {
        std::array<Text, kReasons> texts;
        for (std::size_t r = 0; r < kReasons; ++r)
            texts[r] = utf8_to_gbk(reason_words(static_cast<LinkReason>(r)));
        return texts;
    }();
    const auto r = static_cast<std::size_t>(verdict.reason);
    return converted[r < kReasons ? r : kReasons - 1];
}

}  // namespace tolvani
