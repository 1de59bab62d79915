#pragma once
// The command line of tolvani-cli.

#include <string>
#include <vector>

namespace tolvani::cli {

enum class Command { None, Search, Check, Help, Version };
enum class Format { Tsv, Json, Csv };

inline constexpr int kMaxJobs = 64;

struct Options {
    Command command = Command::None;
    std::string keyword;             // UTF-8
    std::vector<int> services;       // 1..22
    std::vector<std::string> sites;  // extra sites, UTF-8
    int pages = 5;
    Format format = Format::Tsv;
    std::vector<std::string> urls;
    int jobs = 4;       // links checked at once
    std::string error;  // set when the command line is not understood
};

Options parse_options(const std::vector<std::string>& args);
std::string usage();
// What a command line that is not understood prints on standard error, two lines: the
// problem (options.error) and where to read more.
std::string error_text(const Options& options);
// "tolvani-cli VERSION", the version of the project that built it.
std::string version_text();

}  // namespace tolvani::cli
