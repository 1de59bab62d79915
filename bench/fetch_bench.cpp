// 1,000 fetches of a 300 KB page from a local server through fetch_page, against the same
// 1,000 fetches with a bare libcurl easy handle in a loop. The ratio is what the page
// fetch adds: the record, the exchange thread, the timed wait, the cookie store.
#include <httplib.h>

#include <curl/curl.h>

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "base/memory_policy.h"
#include "bench/cpu_time.h"
#include "web/fetch_page.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kFetches = 1000;
constexpr int kRounds = 9;
constexpr std::size_t kPageBytes = 300 * 1024;

// The bare loop keeps each page, as a fetch that returns it must.
std::size_t keep_bytes(char* data, std::size_t size, std::size_t n, void* page) {
    static_cast<std::string*>(page)->append(data, size * n);
    return size * n;
}

struct Round {
    double wall = 0;
    double cpu = 0;
};

template <typename F>
Round timed(F&& loop) {
    // The whole process's CPU (every thread, the server's included: the same for both).
    const double cpu_start = tolvani::bench::process_cpu_ms();
    const double wall = loop();
    return {wall, (tolvani::bench::process_cpu_ms() - cpu_start) / 1e3};
}

double bare_loop_seconds(const std::string& url) {
    CURL* easy = curl_easy_init();
    std::size_t total = 0;
    std::string page;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, keep_bytes);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &page);
    const auto start = Clock::now();
    for (int i = 0; i < kFetches; ++i) {
        page.clear();
        curl_easy_perform(easy);
        total += page.size();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    curl_easy_cleanup(easy);
    if (total != kFetches * kPageBytes) std::fprintf(stderr, "bare loop: %zu bytes read\n", total);
    return seconds;
}

double fetch_page_seconds(const std::string& url) {
    std::size_t total = 0;
    tolvani::FetchOptions options;
    options.proxy = "";
    const auto start = Clock::now();
    for (int i = 0; i < kFetches; ++i) total += tolvani::fetch_page(url, options).size();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (total != kFetches * kPageBytes) std::fprintf(stderr, "fetch_page: %zu bytes read\n", total);
    return seconds;
}

}  // namespace

int main() {
    tolvani::keep_freed_memory_for_reuse();
    // The page is read from this machine only.
    unsetenv("http_proxy");
    unsetenv("HTTP_PROXY");
    curl_global_init(CURL_GLOBAL_DEFAULT);

    const std::string page(kPageBytes, 'x');
    httplib::Server server;
    server.Get("/page", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(page, "text/html");
    });
    server.set_keep_alive_max_count(100);  // a connection serves many pages, as real servers allow
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/page";

    // Alternate the two loops and keep each one's best round: the machine may be busy
    // with other work, and that noise should not decide the ratio.
    bare_loop_seconds(url);  // warm up both paths
    fetch_page_seconds(url);
    double bare = 1e9, fetched = 1e9, bare_cpu = 1e9, fetched_cpu = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        const Round b = timed([&] { return bare_loop_seconds(url); });
        const Round f = timed([&] { return fetch_page_seconds(url); });
        bare = std::min(bare, b.wall);
        fetched = std::min(fetched, f.wall);
        bare_cpu = std::min(bare_cpu, b.cpu);
        fetched_cpu = std::min(fetched_cpu, f.cpu);
    }

    std::printf("%d fetches of a %zu KB page, best of %d rounds\n", kFetches, kPageBytes / 1024, kRounds);
    std::printf("bare libcurl loop: %8.3f s (%.3f ms a fetch), CPU of the process %.3f s\n", bare,
                bare * 1000 / kFetches, bare_cpu);
    std::printf("fetch_page:        %8.3f s (%.3f ms a fetch), CPU of the process %.3f s\n", fetched,
                fetched * 1000 / kFetches, fetched_cpu);
    std::printf("ratio fetch_page / bare: %.2f (goal at most 1.3); CPU, server included: %.2f\n",
                fetched / bare, fetched_cpu / bare_cpu);

    server.stop();
    serving.join();
    return 0;
}
