/*
 * Serves search result pages over HTTP from a background thread: each GET /web request is split
 * into a host and a keyword, recorded, optionally delayed, and answered with a page. Unless Config
 * supplies an override, the page depends only on the query and the Config, so a repeated request
 * gets the same page. Titles, links and sizes are derived from a hash of host, keyword, page and
 * position. The server thread and callers share the recorded queries under one mutex.
 */
#include "tools/standin/standin_engine.h"

#include <httplib.h>

#include <chrono>
#include <thread>

namespace tolvani::standin {

namespace {

// Hashes text byte by byte, xoring each byte in and then multiplying, from a start value mixed
// with seed; the same text and seed give the same number.
std::uint64_t mix(std::string_view text, std::uint64_t seed) {
    std::uint64_t h = 1469598103934665603ull ^ seed;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::uint64_t result_seed(const Query& query, int i) {
    // Page and position enter the seed, so each result's values depend on where it stands as well
    // as on host and keyword.
    return mix(query.site + '\n' + query.keyword, static_cast<std::uint64_t>(query.page) * 1000003u + i);
}

// Replaces ", & and < with entities; every other character, UTF-8 bytes included, is copied as it
// is.
std::string html_attribute(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '"':
                out += "&quot;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

Query parse_query(const httplib::Request& request) {
    Query query;
    query.target = request.target;
    // A missing or non-numeric page reads as 0, which result_page answers with an empty list.
    query.page = std::atoi(request.get_param_value("page").c_str());
    std::string q = request.get_param_value("query");  // "site:<host> <keyword>"
    // "site:pan.baidu.com 网盘 资源" gives site "pan.baidu.com" and keyword "网盘 资源"; with no space the
    // keyword is empty, and without the prefix the first word still becomes the site.
    if (q.rfind("site:", 0) == 0) q.erase(0, 5);
    const auto space = q.find(' ');
    query.site = q.substr(0, space);
    query.keyword = space == std::string::npos ? std::string() : q.substr(space + 1);
    return query;
}

}  // namespace

std::string result_title(const Query& query, int i) {
    return "<!--red_beg--><em>" + html_attribute(query.keyword) + "</em><!--red_end--> 资源合集 第" +
           std::to_string(query.page) + "页第" + std::to_string(i) + "个 <EM>分享</EM>";
}

std::string result_title(const Query& query, int i, const Config& config) {
    std::string title = result_title(query, i);
    // Only even positions get a code, and only with codes_and_repeats set.
    if (!config.codes_and_repeats || i % 2 != 0) return title;
    static const char* const kWordings[] = {" 提取码：", " 密码: ", " 访问码=", " pwd ", "提取码"};
    static const char kAlphabet[] = "abcdefghjkmnpqrstuvwxyz23456789";
    std::string code;
    // kAlphabet holds 31 characters, so each step takes the seed's lowest base-31 digit and four
    // steps give a four-character code; position 2 gets wording (2 / 2) % 5 = 1, " 密码: ".
    for (std::uint64_t seed = result_seed(query, i); code.size() < 4; seed /= 31)
        code += kAlphabet[seed % 31];
    return title + kWordings[(i / 2) % 5] + code;
}

std::string result_link(const Query& query, int i) {
    const std::uint64_t seed = result_seed(query, i);
    // Odd positions on the Baidu host get a share link with shareid in 100000–999999 and uk in
    // 1000000–9999999; &amp; is written because the link goes into an HTML attribute.
    if (query.site == "pan.baidu.com" && i % 2 == 1)
        return "http://pan.baidu.com/share/link?shareid=" + std::to_string(100000 + seed % 900000) +
               "&amp;uk=" + std::to_string(1000000 + (seed >> 20) % 9000000);
    const std::string host = query.site.empty() ? std::string("share.example.com") : query.site;
    return "http://" + host + "/file/" + std::to_string(seed % 1000000) +
           ".html?from=search&amp;p=" + std::to_string(query.page);
}

std::string result_link(const Query& query, int i, const Config& config) {
    if (config.codes_and_repeats && i % 5 == 0) {
        // The same share for the keyword on every page and host, written four ways.
        const std::string scheme = query.page % 2 == 1 ? "http://" : "https://";
        const std::string slash = (query.page / 2) % 2 == 1 ? "/" : "";
        return scheme + "pan.baidu.com/s/1" + std::to_string(mix(query.keyword, 7) % 100000) + "x" +
               std::to_string(i / 5) + slash;
    }
    if (config.link_host.empty()) return result_link(query, i);
    return "http://" + config.link_host + "/file/" + std::to_string(result_seed(query, i) % 1000000) +
           ".html?from=search&amp;p=" + std::to_string(query.page);
}

std::string result_page(const Query& query, const Config& config) {
    std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" +
                       html_attribute(query.keyword) +
                       " - 搜狗搜索</title></head>\n<body>\n<div class=\"results\">\n";
    // Pages outside 1 to pages_per_host give the page frame with no results in it.
    if (query.page >= 1 && query.page <= config.pages_per_host) {
        for (int i = 1; i <= config.results_per_page; ++i) {
            page += "<div class=\"vrwrap\"><h3 class=\"vr-title\"><a id=\"sogou_vr_" + std::to_string(i) +
                    "\" href=\"/link?url=" + std::to_string(result_seed(query, i) % 99991) +
                    "\" sogou_preview_title=\"" + result_title(query, i, config) +
                    "\" sogou_preview_link=\"" + result_link(query, i, config) +
                    "\" target=\"_blank\">result</a></h3>\n<p class=\"str_info\">" + "文件大小 " +
                    std::to_string(result_seed(query, i) % 900 + 10) + "MB</p></div>\n";
        }
    }
    page += "</div>\n</body></html>\n";
    return page;
}

struct Engine::Server {
    httplib::Server http;
    std::thread thread;
};

Engine::Engine(Config config) : config_(std::move(config)) {}

Engine::~Engine() { stop(); }

int Engine::start(const std::string& host, int port) {
    // Any earlier server is stopped first, so start can be called again.
    stop();
    server_ = std::make_unique<Server>();
    // One request per connection: an idle kept-alive connection would hold stop() for
    // the keep-alive time.
    server_->http.set_keep_alive_max_count(1);
    server_->http.Get("/web", [this](const httplib::Request& request, httplib::Response& response) {
        Query query = parse_query(request);
        {
            std::lock_guard lock(mutex_);
            // Recorded before the delay, so queries() already lists a request whose answer is
            // still held back.
            queries_.push_back(query);
        }
        if (config_.delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(config_.delay_ms));
        std::optional<std::string> page;
        // An override that returns nothing falls back to the generated page.
        if (config_.override_page) page = config_.override_page(query);
        response.set_content(page ? *page : result_page(query, config_), "text/html; charset=utf-8");
    });
    const int bound = port == 0 ? server_->http.bind_to_any_port(host)
                                : (server_->http.bind_to_port(host, port) ? port : -1);
    if (bound < 0) {
        server_.reset();
        return -1;
    }
    // Binding happens before the thread starts, so the port is known; the thread holds a raw
    // pointer to the Server, which stop joins before freeing, and start returns only once the
    // server is listening.
    server_->thread = std::thread([server = server_.get()] { server->http.listen_after_bind(); });
    while (!server_->http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return bound;
}

void Engine::stop() {
    if (!server_) return;
    server_->http.stop();
    if (server_->thread.joinable()) server_->thread.join();
    server_.reset();
}

std::vector<Query> Engine::queries() const {
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so callers may read it while the handler appends.
    return queries_;
}

void Engine::clear_queries() {
    std::lock_guard lock(mutex_);
    queries_.clear();
}

}  // namespace tolvani::standin
