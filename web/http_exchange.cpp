/*
 * Turns a RequestSlots record into one HTTP request and writes the response back into the same
 * record. exchange_target, exchange_agent, exchange_request_flags and assemble_header_text each
 * work out one piece of the request from the record's slots. The record form opens a session,
 * connection and request, sends, and then fills the body, raw-header and received-cookie slots.
 * The memory-file form only reads the record, runs the record form, and writes the record back to
 * the start. Received cookies are also stored through internet_set_cookie, keyed by the target
 * host.
 */
#include "web/http_exchange.h"

#include <array>

#include "base/text_extract.h"
#include "web/internet.h"
#include "web/request_slots.h"
#include "web/url_parts.h"

namespace tolvani {

namespace {

constexpr std::string_view kDefaultAgent =
    "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR 2.0.50727; .NET CLR 3.0.04506.648; "
    ".NET "
    "CLR 3.5.21022)";

constexpr std::string_view kAcceptLine =
    "Accept: image/gif, image/bmp, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*\r\n";

// find_text is asked to search from position 1, and a result above 0 counts as found.
bool contains_ignoring_case(std::string_view text, std::string_view sought) {
    return find_text(text, sought, 1, Case::Insensitive) > 0;
}

}  // namespace

std::optional<ExchangeTarget> exchange_target(std::string_view url) {
    const std::optional<UrlParts> parts = parse_url(url);
    // Only the two schemes a page is fetched with; any other is no page to fetch.
    if (!parts || (parts->scheme != "http" && parts->scheme != "https")) return std::nullopt;
    ExchangeTarget target;
    target.secure = parts->secure();
    target.host = parts->host;
    target.path = parts->target();
    target.port = parts->port;
    return target;
}

Text exchange_agent(std::string_view header_text) {
    if (!contains_ignoring_case(header_text, "User-Agent:")) return Text(kDefaultAgent);
    return trim(text_between(header_text, "User-Agent:", "\r\n"));
}

std::uint32_t exchange_request_flags(std::string_view cookies, std::string_view follow_redirects,
                                     bool secure) {
    // Reload and need-file are set on every request; the other flags depend on the cookies, the
    // redirect slot and the scheme.
    std::uint32_t flags = kFlagReload | kFlagNeedFile;
    if (!trim(cookies).empty()) flags |= kFlagNoCookies;  // the caller's cookies replace the stored ones
    // Only the exact text to_text(true) keeps automatic redirects, so an empty or any other value
    // turns them off.
    if (follow_redirects != to_text(true)) flags |= kFlagNoAutoRedirect;
    if (secure) return kFlagSecure;
    return flags | kFlagIgnoreRedirectToHttps;
}

Text assemble_header_text(std::string_view header_text, std::string_view url, std::string_view method,
                          std::string_view post_body, std::string_view cookies) {
    Text text(header_text);
    if (!contains_ignoring_case(text, "Accept")) text += kAcceptLine;
    // RefererNo is a marker in the caller's headers: it is taken out, and no Referer line is
    // added.
    if (contains_ignoring_case(text, "RefererNo")) {
        text = replace_sub_text(text, "RefererNo", "", 1, 1);
    } else if (!contains_ignoring_case(text, "Referer")) {
        text.append("Referer: ").append(url).append("\r\n");
    }
    if (!contains_ignoring_case(text, "Accept-Language")) text += "Accept-Language: zh-cn\r\n";
    // The content lines are added only for a POST that has a body, and only when the caller did
    // not give them.
    if (method == "POST" && !post_body.empty()) {
        if (!contains_ignoring_case(text, "Content-Type"))
            text += "Content-Type: application/x-www-form-urlencoded\r\n";
        if (!contains_ignoring_case(text, "Content-Length"))
            text.append("Content-Length: ").append(std::to_string(post_body.size())).append("\r\n");
    }
    if ((method == "GET" || method == "POST") && !cookies.empty())
        text.append("Cookie: ").append(cookies).append("\r\n\r\n");
    return text;
}

Text take_cookies(std::string_view raw_headers,
                  const std::function<void(std::string_view name, std::string_view data)>& store) {
    Text list;
    if (!contains_ignoring_case(raw_headers, "Set-Cookie: ")) return list;
    std::size_t pos = 0;
    while (pos < raw_headers.size()) {
        std::size_t end = raw_headers.find("\r\n", pos);
        if (end == std::string_view::npos) end = raw_headers.size();
        const std::string_view line = raw_headers.substr(pos, end - pos);
        // This skips the CRLF. After the last line, pos goes past the size and the loop ends.
        pos = end + 2;
        if (!contains_ignoring_case(line, "Set-Cookie: ")) continue;
        // 12 is the length of "Set-Cookie: ", and min keeps substr inside a shorter line. For
        // "Set-Cookie: id=7; Path=/", the list gains "id=7;" and store gets ("id", "7; Path=/").
        const std::string_view rest = line.substr(std::min<std::size_t>(12, line.size()));
        list += text_before(rest, ";");
        list += ";";
        const std::size_t eq = rest.find('=');
        // A cookie with no '=' is passed to store with an empty name and empty data.
        if (store)
            store(rest.substr(0, eq == std::string_view::npos ? 0 : eq),
                  eq == std::string_view::npos ? std::string_view() : rest.substr(eq + 1));
    }
    return list;
}

void http_exchange(MemoryFile& file, std::stop_token stop, ExchangeOutcome* outcome) {
    file.seek_to_start();
    RequestSlots slots;
    if (!file.read_data(slots)) return;
    // This pads a short record to the full slot count, so the record form can index every slot.
    slots.resize(kRequestSlotCount);
    http_exchange(slots, std::move(stop), outcome);
    file.seek_to_start();
    file.write_data(slots);
}

void http_exchange(RequestSlots& slots, std::stop_token stop, ExchangeOutcome* outcome) {
    slots.resize(kRequestSlotCount);

    const Text url = bytes_to_text(slots[slot::kUrl]);
    const Text method = bytes_to_text(slots[slot::kMethod]);
    const Text proxy = bytes_to_text(slots[slot::kProxy]);
    const Text headers = bytes_to_text(slots[slot::kHeaders]);
    // The body is copied rather than viewed, because the body slot is overwritten once the
    // response arrives.
    const Bytes post_body = slots[slot::kPostBody];
    const Text cookies = bytes_to_text(slots[slot::kCookies]);
    const Text follow = bytes_to_text(slots[slot::kFollowRedirects]);
    const std::optional<ExchangeTarget> target = exchange_target(url);
    if (!target) {
        // A link the URL parser refuses is never guessed at: nothing is sent.
        if (outcome) {
            outcome->transfer_failed = true;
            outcome->error = TransferError::BadUrl;
        }
        slots[slot::kBody].clear();
        return;
    }
    const Text agent = exchange_agent(headers);

    // With no proxy the session goes direct; a given proxy is passed as "http=" followed by the
    // proxy slot.
    InternetSession session(agent, proxy.empty() ? InternetAccess::Direct : InternetAccess::Proxy,
                            proxy.empty() ? Text() : "http=" + proxy);
    InternetConnection connection(session, target->host, target->port);
    InternetRequest request(connection, method, target->path, "HTTP/1.1",
                            exchange_request_flags(cookies, follow, target->secure));
    // If any handle failed to open, nothing is sent and the body slot is emptied. The header and
    // cookie slots keep whatever the record held.
    if (!session.valid() || !connection.valid() || !request.valid()) {
        if (outcome) {
            outcome->transfer_failed = true;
            outcome->error = TransferError::Other;
        }
        slots[slot::kBody].clear();
        return;
    }

    const Text header_text = assemble_header_text(headers, url, method, post_body, cookies);
    bool sent = false;
    // Any method other than GET or POST sends nothing, so sent stays false and the outcome takes
    // the request's own error.
    if (method == "GET") {
        sent = request.send(header_text, {}, stop);
    } else if (method == "POST") {
        sent = request.send(header_text, post_body, stop);
    }

    // The whole body, as reading it piece by piece to the end would give, without a copy.
    slots[slot::kBody] = request.read_rest();

    // Headers are kept whole, however long; "" when no response arrived.
    slots[slot::kRawHeaders] = request.raw_headers();
    if (outcome) {
        outcome->final_url = request.final_url();
        outcome->http_status = request.status();
        outcome->transfer_failed = !sent;
        outcome->error = sent ? TransferError::None : request.error();
    }

    // The handles are closed innermost first, and cookies are stored only after that.
    request.close();
    connection.close();
    session.close();

    const Text cookie_url = "http://" + target->host;
    slots[slot::kReceivedCookies] =
        take_cookies(slots[slot::kRawHeaders], [&cookie_url](std::string_view name, std::string_view data) {
            internet_set_cookie(cookie_url, name, data);
        });
}

}  // namespace tolvani
