#pragma once
// A local stand-in for the web search engine. It answers "/web?...&query=site%3A<host>+<keyword>&...&page=N"
// with a result page in the engine's format (sogou_preview_title / sogou_preview_link attributes, <em> and
// <!--red_beg--> marks, "&amp;" in links, Baidu share links with shareid and uk), deterministic from the
// query, and records every query it receives.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tolvani::standin {

struct Query {
    std::string target;   // path and query string exactly as received
    std::string site;     // the host after "site:"
    std::string keyword;  // UTF-8, as decoded from the query
    int page = 0;
};

struct Config {
    int results_per_page = 10;
    int pages_per_host = 5;  // later pages hold no results
    int delay_ms = 0;        // before each answer
    // When set ("127.0.0.1:8081"), every result links to a page on that host with a plain
    // path (never a share link to rewrite), so checking the links stays on this machine.
    std::string link_host;
    // Pages as users meet them: every second title carries an extraction code (in one of
    // the ways people write it), and every fifth result links to a share that the same
    // keyword finds on every page and under every host, written with http or https and
    // with or without a trailing slash.
    bool codes_and_repeats = false;
    // When set and it returns a page, that page is served instead (tests of odd pages).
    std::function<std::optional<std::string>(const Query&)> override_page;
};

// The page the stand-in serves for a query (UTF-8 HTML).
std::string result_page(const Query& query, const Config& config);
// The title and link of result i (1-based) of a page, as the page writes them.
std::string result_title(const Query& query, int i);
std::string result_title(const Query& query, int i, const Config& config);
std::string result_link(const Query& query, int i);
std::string result_link(const Query& query, int i, const Config& config);

class Engine final {
  public:
    explicit Engine(Config config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Listens on host:port (0: any free port) in a background thread; returns the port, or -1.
    int start(const std::string& host = "127.0.0.1", int port = 0);
    void stop();

    std::vector<Query> queries() const;
    void clear_queries();

  private:
    struct Server;
    Config config_;
    std::unique_ptr<Server> server_;
    mutable std::mutex mutex_;
    std::vector<Query> queries_;
};

}  // namespace tolvani::standin
