#pragma once
// A web server on one loopback address that answers every page after a delay and counts
// how many requests it was serving at once (the most seen), for tests and benchmarks of
// checks that run side by side.
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

namespace tolvani::test {

class CountingServer final {
  public:
    CountingServer(const std::string& address, std::chrono::milliseconds delay) {
        http_.set_keep_alive_max_count(1);
        http_.new_task_queue = [] { return new httplib::ThreadPool(16); };
        http_.Get(".*", [this, delay](const httplib::Request&, httplib::Response& response) {
            {
                std::lock_guard lock(mutex_);
                most_ = std::max(most_, ++now_);
                ++served_;
            }
            std::this_thread::sleep_for(delay);
            {
                std::lock_guard lock(mutex_);
                --now_;
            }
            response.set_content("<html><head><meta charset=\"utf-8\"><title>ok</title></head></html>",
                                 "text/html");
        });
        port_ = http_.bind_to_any_port(address);
        address_ = address;
        thread_ = std::thread([this] { http_.listen_after_bind(); });
        while (!http_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~CountingServer() {
        http_.stop();
        if (thread_.joinable()) thread_.join();
    }
    CountingServer(const CountingServer&) = delete;
    CountingServer& operator=(const CountingServer&) = delete;

    std::string url(const std::string& path) const {
        return "http://" + address_ + ":" + std::to_string(port_) + path;
    }
    int most_at_once() const {
        std::lock_guard lock(mutex_);
        return most_;
    }
    int served() const {
        std::lock_guard lock(mutex_);
        return served_;
    }

  private:
    httplib::Server http_;
    std::thread thread_;
    std::string address_;
    int port_ = 0;
    mutable std::mutex mutex_;
    int now_ = 0;
    int most_ = 0;
    int served_ = 0;
};

}  // namespace tolvani::test
