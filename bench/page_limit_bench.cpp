// What the 16 MB page limit costs and saves. A local server offers a 64 MB page; fetch_page
// keeps its first 16 MB and ends the exchange there. Baselines measured in the same run:
// fetch_page of a page of exactly 16 MB (read whole, the most a page may be), and a bare
// libcurl loop that reads the 64 MB page to its end, as a fetch without the limit would.
// The cut should cost what the 16 MB it keeps cost, and about a quarter of reading it all.
#include <httplib.h>

#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/median.h"
#include "web/fetch_page.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFetches = 4;
constexpr int kRounds = 7;
constexpr std::size_t kHugeBytes = 64u << 20;
constexpr std::size_t kChunk = 1u << 20;

std::size_t count_bytes(char*, std::size_t size, std::size_t n, void* total) {
    *static_cast<std::size_t*>(total) += size * n;
    return size * n;
}

double bare_loop_seconds(const std::string& url, std::size_t& read) {
    CURL* easy = curl_easy_init();
    read = 0;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, count_bytes);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &read);
    const auto start = Clock::now();
    for (int i = 0; i < kFetches; ++i) curl_easy_perform(easy);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    curl_easy_cleanup(easy);
    read /= kFetches;
    return seconds;
}

double fetch_page_seconds(const std::string& url, std::size_t& kept, tolvani::TransferError& error) {
    tolvani::FetchOutcome outcome;
    tolvani::FetchOptions options;
    options.proxy = "";
    options.outcome = &outcome;
    kept = 0;
    const auto start = Clock::now();
    for (int i = 0; i < kFetches; ++i) kept += tolvani::fetch_page(url, options).size();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    kept /= kFetches;
    error = outcome.error;
    return seconds;
}

}  // namespace

int main() {
    unsetenv("http_proxy");
    unsetenv("HTTP_PROXY");
    curl_global_init(CURL_GLOBAL_DEFAULT);

    // Pages streamed a chunk at a time, so that the server holds 1 MB, not the page.
    const std::string chunk(kChunk, 'z');
    httplib::Server server;
    const auto serve = [&](std::size_t total) {
        return [&chunk, total](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(
                total, "text/html",
                [&chunk, total](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    const std::size_t n = std::min(kChunk, total - offset);
                    return sink.write(chunk.data(), n);
                });
        };
    };
    server.Get("/huge", serve(kHugeBytes));
    server.Get("/limit", serve(tolvani::kMaxBodyBytes));
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    std::vector<double> cut, whole, bare;
    std::size_t cut_kept = 0, whole_kept = 0, bare_read = 0;
    tolvani::TransferError cut_error = tolvani::TransferError::None, whole_error = cut_error;
    for (int round = 0; round <= kRounds; ++round) {
        const double c = fetch_page_seconds(base + "/huge", cut_kept, cut_error);
        const double w = fetch_page_seconds(base + "/limit", whole_kept, whole_error);
        const double b = bare_loop_seconds(base + "/huge", bare_read);
        if (round == 0) continue;  // warming up
        cut.push_back(c);
        whole.push_back(w);
        bare.push_back(b);
    }
    const double cut_s = tolvani::bench::median(cut) / kFetches;
    const double whole_s = tolvani::bench::median(whole) / kFetches;
    const double bare_s = tolvani::bench::median(bare) / kFetches;

    std::printf("a 64 MB page against the 16 MB limit, median of %d rounds of %d fetches\n", kRounds,
                kFetches);
    std::printf("fetch_page, 64 MB page cut:  %7.1f ms a fetch, %zu bytes kept, outcome %s\n", cut_s * 1000,
                cut_kept, std::string(tolvani::transfer_error_code(cut_error)).c_str());
    std::printf("fetch_page, 16 MB page:      %7.1f ms a fetch, %zu bytes kept, outcome %s\n", whole_s * 1000,
                whole_kept, std::string(tolvani::transfer_error_code(whole_error)).c_str());
    std::printf("bare libcurl, 64 MB page:    %7.1f ms a fetch, %zu bytes read\n", bare_s * 1000, bare_read);
    std::printf(
        "ratio cut / 16 MB page: %.2f (goal about 1); cut / reading all 64 MB: %.2f (goal well below 1)\n",
        cut_s / whole_s, cut_s / bare_s);

    server.stop();
    serving.join();
    return 0;
}
