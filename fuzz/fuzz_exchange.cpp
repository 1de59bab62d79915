// The exchange's handling of what a server or a caller hands it: raw response header
// blocks (cookies taken and stored), URLs and caller header texts.
#include "fuzz/fuzz_input.h"
#include "web/cookie_store.h"
#include "web/http_exchange.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolvani;
    const auto in = fuzz::split_input(data, size, 3);
    const std::string& raw_headers = in[0];
    const std::string& url = in[1];
    const std::string& caller_headers = in[2];

    (void)take_cookies(raw_headers, [&](std::string_view name, std::string_view value) {
        // The real cookie engine sees a hostile cookie now and then; it is slow to drive
        // on every input.
        if (raw_headers.size() % 7 == 0) CookieStore::instance().set_cookie("fuzz.example", name, value);
    });
    const std::optional<ExchangeTarget> target = exchange_target(url);
    (void)exchange_agent(caller_headers);
    (void)exchange_request_flags(caller_headers, url, target && target->secure);
    (void)assemble_header_text(caller_headers, url, "POST", raw_headers, url);
    (void)assemble_header_text(caller_headers, url, "GET", "", "");
    return 0;
}
