#include "linkcheck/link_state.h"

#include "base/codepage.h"
#include "base/text_extract.h"
#include "base/threads.h"
#include "base/url_decode.h"
#include "web/fetch_page.h"

namespace tolvani {

namespace {

bool title_says_gone(std::string_view page, PageEncoding encoding) {
    static const Text gone_marker = utf8_to_gbk("链接不存在");
    const Text decoded = remove_spaces(url_decode(page, encoding == PageEncoding::Utf8));
    const Text title = text_between(decoded, "<title>", "</title>", std::nullopt, Case::Insensitive);
    return find_text(title, gone_marker) > 0;
}

PageEncoding other(PageEncoding encoding) {
    return encoding == PageEncoding::Utf8 ? PageEncoding::Gbk : PageEncoding::Utf8;
}

LinkReason reason_of(TransferError error) {
    switch (error) {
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
        case TransferError::Other:
            break;
    }
    return LinkReason::Failed;
}

}  // namespace

std::optional<DeclaredEncoding> probe_encoding(std::string_view url) {
    const Text page = remove_spaces(bytes_to_text(fetch_page(url)));
    if (stop_requested()) return std::nullopt;
    const Text segment = text_between(page, "charset", "<title", std::nullopt, Case::Sensitive);
    if (find_text(segment, "utf-8") > 0) return DeclaredEncoding::Utf8;
    if (find_text(segment, "gb2312") > 0) return DeclaredEncoding::Gbk;
    return DeclaredEncoding::Neither;
}

LinkVerdict link_state(std::string_view url, PageEncoding encoding) {
    LinkVerdict verdict;
    if (trim(url).empty()) {
        verdict.reason = LinkReason::EmptyLink;
        return verdict;
    }
    FetchOutcome outcome;
    FetchOptions options;
    options.outcome = &outcome;
    const Bytes body = fetch_page(url, options);
    verdict.http_status = outcome.http_status;
    if (outcome.timed_out) {
        verdict.reason = LinkReason::TimedOut;
        return verdict;
    }
    const Text page = bytes_to_text(body);
    if (outcome.transfer_failed) {
        // A page cut short may still have said, before it broke off, that the link is gone.
        if (!page.empty() && (title_says_gone(page, encoding) || title_says_gone(page, other(encoding)))) {
            verdict.state = LinkState::Gone;
            verdict.reason = LinkReason::TitleSaysGone;
        } else {
            verdict.reason = reason_of(outcome.error);
        }
        return verdict;
    }
    if (title_says_gone(page, encoding) || title_says_gone(page, other(encoding))) {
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

Text reason_text(const LinkVerdict& verdict) {
    switch (verdict.reason) {
        case LinkReason::PageArrived:
            return utf8_to_gbk("页面正常");
        case LinkReason::TitleSaysGone:
            return utf8_to_gbk("链接不存在");
        case LinkReason::HttpGone:
        case LinkReason::HttpError:
            return "HTTP " + std::to_string(verdict.http_status);
        case LinkReason::EmptyLink:
            return utf8_to_gbk("空链接");
        case LinkReason::BadAddress:
            return utf8_to_gbk("链接格式无效");
        case LinkReason::TimedOut:
            return utf8_to_gbk("超时");
        case LinkReason::NameNotFound:
            return utf8_to_gbk("找不到域名");
        case LinkReason::ConnectFailed:
            return utf8_to_gbk("无法连接");
        case LinkReason::ConnectionLost:
            return utf8_to_gbk("连接中断");
        case LinkReason::Tls:
            return utf8_to_gbk("证书无效");
        case LinkReason::Failed:
            break;
    }
    return utf8_to_gbk("无法获取页面");
}

}  // namespace tolvani
