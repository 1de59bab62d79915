#pragma once
// A real web server for tests: nginx (the Debian package) on free loopback ports, run in
// the foreground from a configuration generated in a temporary folder. It serves the
// files the test writes over plain HTTP, and the same files over HTTPS twice: once with a
// certificate signed by a test CA (trusted when the exchange is given that CA) and once
// with a self-signed certificate that nothing trusts. Extra `location` blocks can be
// given for the plain server (statuses, redirects).

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace tolvani::test {

class NginxServer final {
  public:
    struct File {
        std::string path;  // "/live.html"
        std::string bytes;
    };

    // extra_locations: nginx `location` blocks for the plain server; "{https}" and
    // "{untrusted}" in them stand for the two HTTPS servers' base URLs.
    NginxServer(const std::vector<File>& files, const std::string& extra_locations = {});
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    // Empty when nginx or openssl is missing or nginx did not start (the test then fails
    // with that message).
    const std::string& error() const { return error_; }

    std::string http_url(const std::string& path) const;
    std::string https_url(const std::string& path) const;            // test CA
    std::string untrusted_https_url(const std::string& path) const;  // self-signed
    // The test CA's certificate (PEM), to hand to the exchange.
    std::filesystem::path ca_file() const { return dir_.path() / "ca.pem"; }
    // The server's one process (it runs without a master), for measuring its CPU time.
    pid_t pid() const { return pid_; }

  private:
    bool make_certificates();
    bool write_configuration(const std::vector<File>& files, const std::string& extra_locations);
    bool start();

    TempDir dir_;
    int http_port_ = 0;
    int https_port_ = 0;
    int untrusted_port_ = 0;
    pid_t pid_ = -1;
    std::string error_;
};

}  // namespace tolvani::test
