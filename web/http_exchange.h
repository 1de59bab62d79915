#pragma once
// One HTTP request and its whole response, run on a thread of its own. The request
// comes in and the response goes out as a RequestSlots record in a memory file.

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "base/memory_file.h"
#include "base/text.h"
#include "web/request_slots.h"
#include "web/transfer_error.h"

namespace tolvani {

// How an exchange went, beside the record's bytes.
struct ExchangeOutcome {
    std::string final_url;                      // where the request ended after redirects
    int http_status = 0;                        // the final response's status; 0 when none arrived
    bool transfer_failed = false;               // no complete response: bad URL, name not found,
                                                // refused, reset, TLS failure, cut short, stopped
    TransferError error = TransferError::None;  // why, when transfer_failed
};

// Reads the record from the start of file, performs the exchange and writes the record
// back to the start. A record that cannot be read is left alone. A stop request aborts
// the transfer at once (what arrived until then is written back). outcome, when given,
// receives how the exchange went.
void http_exchange(MemoryFile& file, std::stop_token stop = {}, ExchangeOutcome* outcome = nullptr);

// The same exchange on the record itself, as read from a memory file (made seven slots
// long): the memory-file form above is exactly this between a read and a write-back, and
// page fetches use this one to spare the page two copies.
void http_exchange(RequestSlots& slots, std::stop_token stop = {}, ExchangeOutcome* outcome = nullptr);

// The pieces of the exchange, each as the exchange works it out.

// Where the request goes, from the URL parser's parts; nullopt when the parser refuses the
// URL or its scheme is neither http nor https.
struct ExchangeTarget {
    bool secure = false;  // https
    Text host;            // lower case; an IPv6 literal in brackets
    Text path;            // path and query, as the request line asks for them
    int port = 80;        // the URL's own, else 80 or 443
};
std::optional<ExchangeTarget> exchange_target(std::string_view url);

// The caller's User-Agent line's value, or the default agent when there is none.
Text exchange_agent(std::string_view header_text);

std::uint32_t exchange_request_flags(std::string_view cookies, std::string_view follow_redirects,
                                     bool secure);

Text assemble_header_text(std::string_view header_text, std::string_view url, std::string_view method,
                          std::string_view post_body, std::string_view cookies);

// The received-cookie list ("name=value;" for each "Set-Cookie: " line); every cookie is
// also passed to store as (name, data).
Text take_cookies(std::string_view raw_headers,
                  const std::function<void(std::string_view name, std::string_view data)>& store);

}  // namespace tolvani
