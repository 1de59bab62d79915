// A whole command-line search, end to end: tolvani-cli searches all 22 services x 5 pages,
// each page a ~315 KB result page of 100 results served by nginx on 127.0.0.1, and prints
// the 11,000 rows into a pipe this program reads. The baselines, measured in the same run:
// a bare libcurl loop in this process fetching the same 110 URLs over one reused
// connection, and the curl program doing the same (a command of its own, which starts and
// loads libcurl as tolvani-cli does). Prints the times, the search's CPU time and the
// ratios (goal: at most 1.5).
//
// It also prints the floor this machine sets: the CPU time that any such search must spend
// (the bare loop's, its server's included, the page reading at its in-cache speed, and the
// program's start) spread over every core. No search can take less wall time than that, nor
// less than the program's start as it runs (nothing is fetched before it ends) followed by
// the rest spread over every core: the second floor it prints.
#include <curl/curl.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/cpu_time.h"
#include "settings/service_table.h"
#include "tests/support/nginx_server.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPages = 5;
constexpr int kResults = 100;
constexpr std::size_t kPageBytes = 315 * 1024;
constexpr int kRuns = 5;

// A result page as the engine writes it: 100 blocks, each followed by filler lines of
// mixed Chinese and markup up to the page size.
std::string make_page(int page) {
    const std::string filler =
        "<p class=\"str_info\">网盘资源分享 电影 合集 高清 下载 <span>2024-01-01</span> 相关搜索：推荐，"
        "更多“资源”……</p>\n";
    std::string out =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>abc - 搜狗搜索</title></head>\n<body>\n";
    for (int i = 1; i <= kResults; ++i) {
        const std::string n = std::to_string(page * 1000 + i);
        std::string block =
            "<div class=\"vrwrap\"><h3 class=\"vr-title\"><a id=\"sogou_vr_" + n +
            "\" href=\"/link?url=" + n +
            "\" sogou_preview_title=\"<!--red_beg--><em>abc</em><!--red_end--> 资源合集 第" + n +
            "个 <EM>分享</EM>\" sogou_preview_link=\"" +
            (i % 2 == 1 ? "http://pan.baidu.com/share/link?shareid=" + n + "&amp;uk=9" + n
                        : "http://share.example.com/file/" + n + ".html?from=search&amp;p=1") +
            "\" target=\"_blank\">result</a></h3>\n";
        while (block.size() + filler.size() < kPageBytes / kResults) block += filler;
        out += block + "</div>\n";
    }
    return out + "</body></html>\n";
}

std::vector<std::string> query_urls(const std::string& server) {
    std::vector<std::string> urls;
    for (int i = 1; i <= tolvani::kServiceCount; ++i)
        for (int page = 1; page <= kPages; ++page)
            urls.push_back(server + "/web?num=100&query=site%3A" + std::string(tolvani::service_host(i)) +
                           "+abc&ie=utf8&cid=&page=" + std::to_string(page) + "&w=01029901&dr=1");
    return urls;
}

std::size_t keep(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// The 110 fetches through one easy handle; gives the seconds, adds the bytes received.
double bare_libcurl(const std::vector<std::string>& urls, std::size_t& bytes) {
    const auto start = Clock::now();
    CURL* curl = curl_easy_init();
    std::string body;
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keep);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    for (const std::string& url : urls) {
        body.clear();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_perform(curl);
        bytes += body.size();
    }
    curl_easy_cleanup(curl);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The curl program fetching the URLs one after another over one connection, the pages
// thrown away; the seconds from its start to its end, or a negative number when it failed.
double curl_program(const std::vector<std::string>& urls, const std::string& config_path) {
    std::string config;
    for (const std::string& url : urls) config += "url = \"" + url + "\"\noutput = \"/dev/null\"\n";
    if (FILE* file = std::fopen(config_path.c_str(), "w")) {
        std::fwrite(config.data(), 1, config.size(), file);
        std::fclose(file);
    }
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execlp("curl", "curl", "--silent", "--noproxy", "*", "--config", config_path.c_str(),
               static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// CPU time of another process so far, in milliseconds, from /proc (counted in clock ticks,
// so it is read over many loops); negative when it cannot be read.
double cpu_ms_of(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::size_t name_end = text.rfind(')');
    if (name_end == std::string::npos) return -1;
    std::istringstream fields(text.substr(name_end + 1));
    std::string skipped;
    for (int field = 3; field < 14; ++field) fields >> skipped;  // state ... cmajflt
    long user_ticks = -1;
    long system_ticks = -1;
    fields >> user_ticks >> system_ticks;
    if (!fields || user_ticks < 0 || system_ticks < 0) return -1;
    return static_cast<double>(user_ticks + system_ticks) * 1e3 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct CliRun {
    double seconds = 0;
    double cpu_seconds = 0;
    long lines = 0;
    bool ok = false;
};

// tolvani-cli search abc --all --pages 5 against the server, or tolvani-cli --version when
// host is empty; its output read from a pipe.
CliRun run_cli(const char* program, const std::string& host) {
    CliRun run;
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return run;
    const std::string host_variable = "TOLVANI_SEARCH_HOST=" + host;
    const std::string pages = std::to_string(kPages);
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        putenv(const_cast<char*>(host_variable.c_str()));
        const int null = open("/dev/null", O_WRONLY);
        dup2(pipe_fds[1], STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        close(pipe_fds[0]);
        if (host.empty())
            execl(program, "tolvani-cli", "--version", static_cast<char*>(nullptr));
        else
            execl(program, "tolvani-cli", "search", "abc", "--all", "--pages", pages.c_str(),
                  static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipe_fds[1]);
    char buffer[65536];
    for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
        run.lines += std::count(buffer, buffer + n, '\n');
    close(pipe_fds[0]);
    int status = 0;
    rusage usage{};
    if (child > 0 && wait4(child, &status, 0, &usage) == child) {
        run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        run.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                          static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return run;
}

}  // namespace

// An argument names another tolvani-cli to measure (an older build, say).
int main(int argc, char** argv) {
    const char* const program = argc > 1 ? argv[1] : TOLVANI_CLI_PATH;
    setenv("no_proxy", "*", 1);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    std::vector<tolvani::test::NginxServer::File> files;
    std::vector<std::string> pages;
    for (int page = 1; page <= kPages; ++page) {
        pages.push_back(make_page(page));
        files.push_back({"/page" + std::to_string(page) + ".html", pages.back()});
    }
    // Every query gets the page its "page" parameter names, whatever the site.
    const tolvani::test::NginxServer server(
        files, "    location = /web { keepalive_timeout 60s; try_files /page$arg_page.html =404; }\n");
    if (!server.error().empty()) {
        std::fprintf(stderr, "nginx: %s\n", server.error().c_str());
        return 1;
    }
    const std::string base = server.http_url("");
    const std::string host = base.substr(std::string("http://").size(), base.find('/', 7) - 7);
    const std::vector<std::string> urls = query_urls("http://" + host);

    const std::string curl_config = (server.ca_file().parent_path() / "curl.conf").string();
    // Alternating runs; the best of each stands for it (the machine's noise only adds).
    double bare = 1e9;
    double curl = 1e9;
    CliRun cli{1e9, 1e9, 0, true};
    std::size_t bytes = 0;
    double server_cpu_in_searches = 0;
    for (int r = 0; r < kRuns; ++r) {
        bytes = 0;
        bare = std::min(bare, bare_libcurl(urls, bytes));
        const double by_program = curl_program(urls, curl_config);
        if (by_program < 0) {
            std::fprintf(stderr, "the curl program failed\n");
            return 1;
        }
        curl = std::min(curl, by_program);
        const double server_before = cpu_ms_of(server.pid());
        const CliRun run = run_cli(program, host);
        server_cpu_in_searches += cpu_ms_of(server.pid()) - server_before;
        if (!run.ok || run.lines != tolvani::kServiceCount * kPages * kResults) {
            std::fprintf(stderr, "tolvani-cli failed or printed %ld rows\n", run.lines);
            return 1;
        }
        cli.seconds = std::min(cli.seconds, run.seconds);
        cli.cpu_seconds = std::min(cli.cpu_seconds, run.cpu_seconds);
        cli.lines = run.lines;
    }
    // What the machine spends, measured apart from the timed runs: the bare loop's CPU
    // time (this process's and the server's, over many loops, the server's being counted in
    // clock ticks), the reading of the pages, and tolvani-cli starting and ending.
    constexpr int kCpuLoops = 20;
    const double client_before = tolvani::bench::process_cpu_ms();
    const double server_before = cpu_ms_of(server.pid());
    for (int loop = 0; loop < kCpuLoops; ++loop) {
        std::size_t ignored = 0;
        bare_libcurl(urls, ignored);
    }
    const double bare_client_cpu = (tolvani::bench::process_cpu_ms() - client_before) / kCpuLoops;
    const double bare_server_cpu = (cpu_ms_of(server.pid()) - server_before) / kCpuLoops;
    // Every page as often as the search reads it: once for each service.
    std::vector<std::string_view> read_pages;
    for (int service = 1; service <= tolvani::kServiceCount; ++service)
        read_pages.insert(read_pages.end(), pages.begin(), pages.end());
    std::size_t rows_read = 0;
    const double reading_cpu = tolvani::bench::reading_cpu_ms(read_pages, rows_read);
    CliRun start{1e9, 1e9, 0, true};
    for (int r = 0; r < kRuns; ++r) {
        const CliRun run = run_cli(program, "");
        start.seconds = std::min(start.seconds, run.seconds);
        start.cpu_seconds = std::min(start.cpu_seconds, run.cpu_seconds);
    }
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const double floor_ms = std::max(
        bare * 1e3, (bare_client_cpu + bare_server_cpu + reading_cpu + start.cpu_seconds * 1e3) / cores);
    // The same with the program's start counted as it runs: nothing can be fetched or read
    // before it ends, so it cannot share the cores with the rest.
    const double serial_start_floor_ms =
        std::max(bare * 1e3, start.seconds * 1e3 + (bare_client_cpu + bare_server_cpu + reading_cpu) / cores);
    const double cli_cpu_ms = cli.cpu_seconds * 1e3 + server_cpu_in_searches / kRuns;

    std::printf("cli_search_bench: %d services x %d pages x %d results, %.1f MB of pages, best of %d\n",
                tolvani::kServiceCount, kPages, kResults, static_cast<double>(bytes) / 1e6, kRuns);
    std::printf("  bare libcurl, the same %zu URLs:       %8.1f ms\n", urls.size(), bare * 1e3);
    std::printf("  the curl program, the same %zu URLs:   %8.1f ms\n", urls.size(), curl * 1e3);
    std::printf("  tolvani-cli search, %ld rows printed: %8.1f ms (CPU %.1f ms)\n", cli.lines,
                cli.seconds * 1e3, cli.cpu_seconds * 1e3);
    std::printf("  ratio search / bare fetches = %.2f (goal: at most 1.5)\n", cli.seconds / bare);
    std::printf("  ratio search / the curl program = %.2f\n", cli.seconds / curl);
    std::printf("  CPU time on this machine's %u cores:\n", cores);
    std::printf("    the bare loop: %.1f ms here + %.1f ms in nginx = %.1f ms (%.1f cores busy through it)\n",
                bare_client_cpu, bare_server_cpu, bare_client_cpu + bare_server_cpu,
                (bare_client_cpu + bare_server_cpu) / (bare * 1e3));
    std::printf("    reading the %zu pages alone, in the cache: %.1f ms (%zu rows)\n", urls.size(),
                reading_cpu, rows_read);
    std::printf("    tolvani-cli starting and ending (--version): %.1f ms (wall %.1f ms)\n",
                start.cpu_seconds * 1e3, start.seconds * 1e3);
    std::printf("    tolvani-cli search: %.1f ms, nginx's included\n", cli_cpu_ms);
    std::printf("  floor (the above but the search, over %u cores) = %.1f ms = %.2f x the bare loop;\n",
                cores, floor_ms, floor_ms / (bare * 1e3));
    std::printf(
        "  floor with the start as it runs (its wall time, then the rest over %u cores) = %.1f ms = %.2f "
        "x;\n",
        cores, serial_start_floor_ms, serial_start_floor_ms / (bare * 1e3));
    std::printf("  the search's own CPU over %u cores = %.1f ms = %.2f x\n", cores, cli_cpu_ms / cores,
                cli_cpu_ms / cores / (bare * 1e3));
    return 0;
}
