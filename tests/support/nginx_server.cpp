/*
 * Runs a private nginx for tests on three loopback ports: plain HTTP, HTTPS with a certificate
 * signed by a test CA, and HTTPS with a self-signed certificate. The constructor picks the ports,
 * makes the certificates, writes the served files and the configuration into the temp folder, then
 * forks nginx. The first step that fails sets error_ and skips the rest. The destructor stops and
 * reaps the child.
 */
#include "tests/support/nginx_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace tolvani::test {

namespace {

// A port nothing listens on right now (the kernel's pick, released at once).
int free_port() {
    // Binding to port 0 lets the kernel choose a port, and getsockname reads the choice back. The
    // result is 0 when the socket, bind or getsockname fails.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

bool accepts_connections(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// Creates the parent folders first; the stream's state after writing makes a failed open or write
// return false.
bool write(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

// Output is discarded; the result is true only when the shell reports exit status 0.
bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// The search resumes after the inserted text, so replacements are not matched again: replacing "a"
// by "aa" in "a" gives "aa" and stops.
std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The first of two fixed paths that is executable, or null when neither is.
const char* nginx_binary() {
    for (const char* candidate : {"/usr/sbin/nginx", "/usr/bin/nginx"})
        if (::access(candidate, X_OK) == 0) return candidate;
    return nullptr;
}

}  // namespace

NginxServer::NginxServer(const std::vector<File>& files, const std::string& extra_locations) {
    http_port_ = free_port();
    https_port_ = free_port();
    untrusted_port_ = free_port();
    if (!nginx_binary()) {
        error_ = "nginx is not installed (./test.sh installs it)";
        return;
    }
    if (!make_certificates()) {
        error_ = "openssl could not make the test certificates";
        return;
    }
    if (!write_configuration(files, extra_locations)) {
        error_ = "the nginx configuration could not be written";
        return;
    }
    if (!start()) error_ = "nginx did not start; see " + (dir_.path() / "error.log").string();
}

// pid_ is positive only for a child that was forked and not yet seen to exit; waitpid reaps it
// after SIGTERM.
NginxServer::~NginxServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

bool NginxServer::make_certificates() {
    const std::string d = dir_.path().string();
    const std::string subject_alt = "subjectAltName=IP:127.0.0.1,DNS:localhost";
    // A test CA and a server certificate it signs; a self-signed certificate beside them.
    return run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=tolvani-test-ca -keyout " + d +
               "/ca.key -out " + d + "/ca.pem") &&
           run("openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout " + d + "/server.key -out " +
               d + "/server.csr") &&
           write(dir_.path() / "server.ext", subject_alt + "\n") &&
           run("openssl x509 -req -in " + d + "/server.csr -CA " + d + "/ca.pem -CAkey " + d +
               "/ca.key -CAcreateserial -days 2 -extfile " + d + "/server.ext -out " + d + "/server.pem") &&
           run("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 -addext " +
               subject_alt + " -keyout " + d + "/self.key -out " + d + "/self.pem");
}

bool NginxServer::write_configuration(const std::vector<File>& files, const std::string& extra_locations) {
    const std::filesystem::path root = dir_.path() / "www";
    std::filesystem::create_directories(root);
    // file.path is taken to start with a slash; substr(1) makes it relative to the www root.
    for (const File& file : files)
        if (!write(root / file.path.substr(1), file.bytes)) return false;

    const std::string d = dir_.path().string();
    const std::string locations = replace_all(replace_all(extra_locations, "{https}", https_url("")),
                                              "{untrusted}", untrusted_https_url(""));
    const std::string temp_paths = "client_body_temp_path " + d + "/body; proxy_temp_path " + d +
                                   "/proxy; fastcgi_temp_path " + d + "/fastcgi; uwsgi_temp_path " + d +
                                   "/uwsgi; scgi_temp_path " + d + "/scgi;\n";
    // With daemon off and master_process off, the forked process itself serves, so pid_ is the
    // server that SIGTERM stops. keepalive_timeout 0 closes each connection after its response,
    // and charset off adds no charset to Content-Type.
    std::string conf = "daemon off;\nmaster_process off;\npid " + d + "/nginx.pid;\nerror_log " + d +
                       "/error.log warn;\nevents { worker_connections 64; }\nhttp {\n  access_log off;\n  " +
                       temp_paths + "  default_type text/html;\n  charset off;\n  keepalive_timeout 0;\n";
    // Only the plain HTTP server gets the extra locations.
    conf += "  server {\n    listen 127.0.0.1:" + std::to_string(http_port_) + ";\n    root " +
            root.string() + ";\n" + locations + "  }\n";
    conf += "  server {\n    listen 127.0.0.1:" + std::to_string(https_port_) + " ssl;\n    root " +
            root.string() + ";\n    ssl_certificate " + d + "/server.pem;\n    ssl_certificate_key " + d +
            "/server.key;\n  }\n";
    conf += "  server {\n    listen 127.0.0.1:" + std::to_string(untrusted_port_) + " ssl;\n    root " +
            root.string() + ";\n    ssl_certificate " + d + "/self.pem;\n    ssl_certificate_key " + d +
            "/self.key;\n  }\n}\n";
    return write(dir_.path() / "nginx.conf", conf);
}

bool NginxServer::start() {
    const std::string prefix = dir_.path().string() + "/";
    const std::string conf = prefix + "nginx.conf";
    pid_ = ::fork();
    // In the child, stdout and stderr go to /dev/null and nginx runs with the test folder as
    // prefix; exit status 127 means execl failed.
    if (pid_ == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execl(nginx_binary(), "nginx", "-p", prefix.c_str(), "-c", conf.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid_ < 0) return false;
    // Polls every 10 ms for up to 10 s. An exit of the child means failure, and all three ports
    // accepting means nginx is up.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < limit) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // The child is already reaped here, so the destructor must neither signal nor wait for
            // it.
            pid_ = -1;
            return false;
        }
        if (accepts_connections(http_port_) && accepts_connections(https_port_) &&
            accepts_connections(untrusted_port_))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The URLs need no running server: they are built from the ports picked in the constructor.
std::string NginxServer::http_url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(http_port_) + path;
}

std::string NginxServer::https_url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(https_port_) + path;
}

std::string NginxServer::untrusted_https_url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(untrusted_port_) + path;
}

}  // namespace tolvani::test
