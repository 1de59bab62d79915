#pragma once
// A web server on 127.0.0.1 that serves fixed pages by path, records every request, and
// can hold a page back until the test releases it (a slow page).
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tolvani::test {

class PageServer final {
  public:
    struct Page {
        std::string body;
        bool held = false;  // answered only after release() (or when the server stops)
    };

    // Without keep_alive every answer closes its connection, so that stopping the server
    // never waits for an idle connection kept by the client to time out.
    explicit PageServer(bool keep_alive = false) {
        if (!keep_alive) http_.set_keep_alive_max_count(1);
        http_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            Page page;
            {
                std::unique_lock lock(mutex_);
                requests_.push_back(request.path);
                const auto it = pages_.find(request.path);
                if (it == pages_.end()) {
                    response.status = 404;
                    return;
                }
                page = it->second;
                if (page.held) {
                    ++waiting_;
                    changed_.notify_all();
                    const int generation = generation_;
                    changed_.wait(lock, [&] { return generation_ != generation || stopping_; });
                    --waiting_;
                }
            }
            response.set_content(page.body, "text/html");
        });
        port_ = http_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { http_.listen_after_bind(); });
        while (!http_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~PageServer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        http_.stop();
        if (thread_.joinable()) thread_.join();
    }

    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    // Serves page at path and gives the link to it.
    std::string add(const std::string& path, std::string body, bool held = false) {
        std::lock_guard lock(mutex_);
        pages_[path] = Page{std::move(body), held};
        return url(path);
    }

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    // Answers every held request waiting now.
    void release() {
        {
            std::lock_guard lock(mutex_);
            ++generation_;
        }
        changed_.notify_all();
    }

    // Waits (at most a generous safety limit) until a held request is waiting.
    bool wait_for_held_request() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return waiting_ > 0; });
    }

    int waiting() const {
        std::lock_guard lock(mutex_);
        return waiting_;
    }

    std::vector<std::string> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

  private:
    httplib::Server http_;
    std::thread thread_;
    int port_ = -1;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, Page> pages_;
    std::vector<std::string> requests_;
    int waiting_ = 0;
    int generation_ = 0;
    bool stopping_ = false;
};

}  // namespace tolvani::test
