/*
 * Serves HTTP/1.1 on a kernel-chosen loopback port: the constructor starts an accept thread, which
 * starts one thread per connection. Each connection thread reads requests one after another,
 * appends them to the shared list under the mutex, wakes waiters and only then calls the handler
 * with a Connection for that socket. The mutex guards the request list, the open descriptors, the
 * counter and the stopping flag; one condition variable serves both wait_for_requests and handler
 * pauses, so setting stopping_ in the destructor ends pauses early. The destructor shuts down open
 * sockets so blocked reads return, then joins every thread. RefusedPort supplies a port where
 * connections are refused.
 */
#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the web tests. It records every request
// exactly as received (request line and header lines, then the body) and answers through
// a handler that writes raw bytes, so tests can also stall, drip or reset.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tolvani::test {

struct ReceivedRequest {
    std::string head;  // request line and header lines, each ending in "\r\n", then "\r\n"
    std::string body;
    std::string method;
    std::string target;

    // The header lines (without line ends) whose name is name, compared ignoring case.
    std::vector<std::string> lines_named(std::string_view name) const {
        // Starts after the first "\r\n", so the request line is never matched; the final empty
        // line is reached and skipped because it is shorter than any name.
        std::vector<std::string> found;
        std::size_t pos = head.find("\r\n");
        while (pos != std::string::npos && pos + 2 < head.size()) {
            const std::size_t start = pos + 2;
            const std::size_t end = head.find("\r\n", start);
            if (end == std::string::npos) break;
            const std::string line = head.substr(start, end - start);
            // The name must be followed at once by ':', so "Content-Length" does not match
            // "Content-Length-X: 1".
            if (line.size() > name.size() && line[name.size()] == ':' &&
                strncasecmp(line.c_str(), std::string(name).c_str(), name.size()) == 0)
                found.push_back(line);
            pos = end;
        }
        return found;
    }
};

// "HTTP/1.1 <status>" with the given header lines (each ending in "\r\n"), a
// Content-Length for body, and body.
inline std::string http_response(std::string_view status, std::string_view headers, std::string_view body) {
    // Content-Length is always added, even for 204; for example "200 OK", "", "ok" gives "HTTP/1.1
    // 200 OK\r\nContent-Length: 2\r\n\r\nok".
    std::string r = "HTTP/1.1 ";
    r.append(status).append("\r\n").append(headers);
    r.append("Content-Length: ").append(std::to_string(body.size())).append("\r\n\r\n").append(body);
    return r;
}

class LocalHttpServer final {
  public:
    class Connection final {
      public:
        // Loops because send may write only part of the bytes; MSG_NOSIGNAL turns a write to a
        // closed peer into an error return instead of SIGPIPE. False on error or a zero-byte
        // write.
        bool send(std::string_view bytes) {
            while (!bytes.empty()) {
                const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
                if (n <= 0) return false;
                bytes.remove_prefix(static_cast<std::size_t>(n));
            }
            return true;
        }
        // Waits, unless the server is shutting down; false when it is.
        bool pause(std::chrono::milliseconds duration) { return server_->pause(duration); }
        // The hour is never reached in a test: the destructor sets stopping_ and notifies, which
        // ends the wait.
        void hold_until_shutdown() { server_->pause(std::chrono::hours(1)); }
        // Ends the connection with a reset instead of an orderly close.
        void reset() {
            // Linger on with a zero timeout makes the later close send a reset and discard unsent
            // data.
            linger hard{1, 0};
            setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            close_after();
        }
        // serve checks this flag before reading the next request, so the socket closes once the
        // handler returns.
        void close_after() { keep_open_ = false; }

      private:
        friend class LocalHttpServer;
        Connection(int fd, LocalHttpServer* server) : fd_(fd), server_(server) {}
        int fd_;
        LocalHttpServer* server_;
        bool keep_open_ = true;
    };

    using Handler = std::function<void(const ReceivedRequest&, Connection&)>;

    // Port 0 lets the kernel choose a free port, read back with getsockname; any bind or listen
    // failure aborts the test run.
    explicit LocalHttpServer(Handler handler) : handler_(std::move(handler)) {
        listen_fd_ = socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        if (bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listen_fd_, 64) != 0)
            std::abort();
        socklen_t length = sizeof address;
        getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        accept_thread_ = std::thread([this] { accept_loop(); });
    }

    ~LocalHttpServer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            // Shutting the sockets down makes blocked recv calls in read_request return, so
            // connection threads leave serve.
            for (const int fd : open_fds_) shutdown(fd, SHUT_RDWR);
        }
        wake_.notify_all();
        // Joined before connection_threads_ is walked, because the accept loop appends to that
        // list.
        accept_thread_.join();
        for (std::thread& t : connection_threads_) t.join();
        ::close(listen_fd_);
    }

    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int port() const { return port_; }
    std::string url(std::string_view path = "/") const {
        return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
    }

    std::vector<ReceivedRequest> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::size_t request_count() const {
        std::lock_guard lock(mutex_);
        return requests_.size();
    }
    // The connections accepted so far.
    std::size_t connection_count() const {
        std::lock_guard lock(mutex_);
        return connections_accepted_;
    }
    // Waits until count requests have arrived (up to a few seconds).
    bool wait_for_requests(std::size_t count) {
        std::unique_lock lock(mutex_);
        // Gives up after ten seconds; false means fewer than count requests arrived.
        return wake_.wait_for(lock, std::chrono::seconds(10), [&] { return requests_.size() >= count; });
    }

  private:
    bool pause(std::chrono::milliseconds duration) {
        std::unique_lock lock(mutex_);
        // True when the whole duration passed, false as soon as stopping_ is or becomes set.
        return !wake_.wait_for(lock, duration, [this] { return stopping_; });
    }

    void accept_loop() {
        for (;;) {
            pollfd p{listen_fd_, POLLIN, 0};
            // The 50 ms timeout bounds how long the destructor waits for this loop to see
            // stopping_.
            poll(&p, 1, 50);
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            if (!(p.revents & POLLIN)) continue;
            // Accepting under the lock means no descriptor is added after the destructor's
            // shutdown pass.
            const int fd = accept(listen_fd_, nullptr, nullptr);
            if (fd < 0) continue;
            open_fds_.push_back(fd);
            ++connections_accepted_;
            connection_threads_.emplace_back([this, fd] { serve(fd); });
        }
    }

    // Reads one request; false when the peer closed or sent garbage.
    static bool read_request(int fd, std::string& pending, ReceivedRequest& request) {
        std::size_t head_end;
        // pending keeps bytes read past one request, so the next call starts from them.
        while ((head_end = pending.find("\r\n\r\n")) == std::string::npos) {
            char buffer[16384];
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            pending.append(buffer, static_cast<std::size_t>(n));
        }
        request.head = pending.substr(0, head_end + 4);
        pending.erase(0, head_end + 4);
        const std::size_t sp1 = request.head.find(' ');
        const std::size_t sp2 = request.head.find(' ', sp1 + 1);
        request.method = request.head.substr(0, sp1);
        request.target = request.head.substr(sp1 + 1, sp2 - sp1 - 1);
        std::size_t length = 0;
        for (const std::string& line : request.lines_named("Content-Length"))
            length = std::strtoul(line.c_str() + 15, nullptr, 10);
        while (pending.size() < length) {
            char buffer[16384];
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            pending.append(buffer, static_cast<std::size_t>(n));
        }
        request.body = pending.substr(0, length);
        pending.erase(0, length);
        return true;
    }

    void serve(int fd) {
        int yes = 1;
        // No delay, so small writes from a handler leave at once rather than being batched.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        std::string pending;
        Connection connection(fd, this);
        ReceivedRequest request;
        while (connection.keep_open_ && read_request(fd, pending, request)) {
            {
                std::lock_guard lock(mutex_);
                // Recorded and announced before the handler answers, so a waiter can see a request
                // whose response is not yet sent.
                requests_.push_back(request);
            }
            wake_.notify_all();
            handler_(request, connection);
        }
        std::lock_guard lock(mutex_);
        // Removed under the lock before close, so the destructor never shuts down a descriptor
        // this thread has already closed.
        std::erase(open_fds_, fd);
        ::close(fd);
    }

    Handler handler_;
    int listen_fd_ = -1;
    int port_ = 0;
    // Mutable so the const getters can lock it.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::vector<int> open_fds_;
    std::size_t connections_accepted_ = 0;
    std::vector<ReceivedRequest> requests_;
    std::list<std::thread> connection_threads_;
    std::thread accept_thread_;
};

// A port on 127.0.0.1 that refuses connections for as long as this object lives: the
// socket is bound but never listens.
class RefusedPort final {
  public:
    RefusedPort() {
        // Bound to a kernel-chosen loopback port but never set listening, so connection attempts
        // to it are refused.
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) std::abort();
        socklen_t length = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~RefusedPort() { ::close(fd_); }
    RefusedPort(const RefusedPort&) = delete;
    RefusedPort& operator=(const RefusedPort&) = delete;
    int port() const { return port_; }

  private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace tolvani::test
