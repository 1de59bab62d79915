#pragma once
// Web servers on three loopback addresses (127.0.0.1, 127.0.0.2, 127.0.0.3), one page
// server each, that count the requests in flight on each host and in all, and how often
// each page was asked for. A page answers after a delay, or stalls until the servers stop.
#include <httplib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace tolvani::test {

class HostsServer final {
  public:
    static constexpr int kHosts = 3;

    explicit HostsServer(std::chrono::milliseconds delay) {
        for (int h = 0; h < kHosts; ++h) {
            Host& host = hosts_[h];
            host.address = "127.0.0." + std::to_string(h + 1);
            host.http.set_keep_alive_max_count(1);
            host.http.new_task_queue = [] { return new httplib::ThreadPool(16); };
            host.http.Get(".*",
                          [this, h, delay](const httplib::Request& request, httplib::Response& response) {
                              serve(h, request.path, delay, response);
                          });
            host.port = host.http.bind_to_any_port(host.address);
            host.thread = std::thread([&host] { host.http.listen_after_bind(); });
            while (!host.http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    ~HostsServer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        for (Host& host : hosts_) {
            host.http.stop();
            if (host.thread.joinable()) host.thread.join();
        }
    }

    HostsServer(const HostsServer&) = delete;
    HostsServer& operator=(const HostsServer&) = delete;

    // Serves body at path on host h (0..2) and gives the link to it; a stalled page is never
    // answered while the servers run.
    std::string add(int h, const std::string& path, std::string body, bool stalls = false) {
        std::lock_guard lock(mutex_);
        pages_[key(h, path)] = Page{std::move(body), stalls};
        return "http://" + hosts_[h].address + ":" + std::to_string(hosts_[h].port) + path;
    }

    int most_on_host(int h) const {
        std::lock_guard lock(mutex_);
        return hosts_[h].most;
    }
    int most_in_all() const {
        std::lock_guard lock(mutex_);
        return most_;
    }
    int stalled() const {
        std::lock_guard lock(mutex_);
        return stalled_;
    }
    // How often each page was asked for, by its link's host and path.
    std::map<std::string, int> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

  private:
    struct Page {
        std::string body;
        bool stalls = false;
    };
    struct Host {
        std::string address;
        int port = 0;
        httplib::Server http;
        std::thread thread;
        int now = 0;
        int most = 0;
    };

    std::string key(int h, const std::string& path) const { return hosts_[h].address + path; }

    void serve(int h, const std::string& path, std::chrono::milliseconds delay, httplib::Response& response) {
        std::unique_lock lock(mutex_);
        ++requests_[key(h, path)];
        Host& host = hosts_[h];
        host.most = std::max(host.most, ++host.now);
        most_ = std::max(most_, ++now_);
        const auto it = pages_.find(key(h, path));
        const Page page = it == pages_.end() ? Page{} : it->second;
        if (page.stalls) {
            ++stalled_;
            changed_.wait(lock, [&] { return stopping_; });
        } else {
            changed_.wait_for(lock, delay, [&] { return stopping_; });
        }
        --host.now;
        --now_;
        if (it == pages_.end())
            response.status = 404;
        else
            response.set_content(page.body, "text/html");
    }

    std::array<Host, kHosts> hosts_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, Page> pages_;
    std::map<std::string, int> requests_;
    int now_ = 0;
    int most_ = 0;
    int stalled_ = 0;
    bool stopping_ = false;
};

}  // namespace tolvani::test
