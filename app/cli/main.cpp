// tolvani-cli: searches and link checks from the command line, over the same core as the window.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "app/cli/checked_output.h"
#include "app/cli/cli_commands.h"
#include "app/cli/cli_options.h"
#include "app/cli/cli_text.h"
#include "app/lifecycle.h"
#include "base/files.h"
#include "base/temp_folder.h"

namespace {

// The first Ctrl+C stops the command: every line printed so far stays whole, the cookies
// are kept and the program exits; a second one ends it at once.
void on_signal(int signal) {
    tolvani::cli::request_stop();
    std::signal(signal, SIG_DFL);
}

int unless_interrupted(int status) {
    return tolvani::cli::stop_was_requested() ? tolvani::cli::kInterruptedStatus : status;
}

// Says on standard error that the cookie file was not taken whole, and that it is kept aside.
void tell_about_cookie_file(const tolvani::CookieFileLoad& load) {
    using tolvani::cli::fill;
    using tolvani::cli::tr;
    if (load.status) return;
    const std::string file = tolvani::cookie_file_path().string();
    const std::string aside = tolvani::kept_aside_path(tolvani::cookie_file_path()).string();
    switch (load.status.fault) {
        case tolvani::FileFault::Damaged:
            std::cerr << fill(
                tr("notice: the cookie file %s holds lines that are not cookies, which were passed "
                   "over; it will be kept as %s"),
                {file, aside});
            break;
        case tolvani::FileFault::TooLarge:
            std::cerr << fill(tr("notice: the cookie file %s holds more cookies than are taken, and only the "
                                 "first %s were taken; it will be kept as %s"),
                              {file, std::to_string(load.taken), aside});
            break;
        default:
            std::cerr << fill(tr("notice: the cookie file %s could not be read (%s); it will be kept as %s"),
                              {file, load.status.reason(), aside});
            break;
    }
    std::cerr << std::endl;
}

int run(const tolvani::cli::Options& options) {
    switch (options.command) {
        case tolvani::cli::Command::Help:
            std::cout << tolvani::cli::usage();
            return 0;
        case tolvani::cli::Command::Version:
            std::cout << tolvani::cli::version_text();
            return 0;
        case tolvani::cli::Command::Search:
            return unless_interrupted(tolvani::cli::run_search(options, std::cout, std::cerr));
        case tolvani::cli::Command::Check:
            return unless_interrupted(tolvani::cli::run_check(options, std::cout, std::cerr));
        case tolvani::cli::Command::None:
            break;
    }
    std::cerr << tolvani::cli::usage();
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    tolvani::cli::choose_language();
    tolvani::cli::CheckedOutput output;  // every write checked: a failed one ends with status 5
    const std::vector<std::string> args(argv + 1, argv + argc);
    const tolvani::cli::Options options = tolvani::cli::parse_options(args);
    if (!options.error.empty()) {
        std::cerr << tolvani::cli::error_text(options);
        return output.finish(2);
    }
    tell_about_cookie_file(tolvani::start_up());
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    int status = run(options);
    if (const tolvani::FileStatus kept = tolvani::cookie_file_kept(); !kept) {
        std::cerr << "tolvani-cli: "
                  << tolvani::cli::fill(tolvani::cli::tr("could not keep the cookies in %s: %s"),
                                        {tolvani::cookie_file_path().string(), kept.reason()})
                  << std::endl;
        status = tolvani::cli::kWriteFailedStatus;
    }
    // Help, the version and a refused command line end without shut_down(): the temporary
    // folder goes all the same.
    tolvani::remove_private_temp_folder();
    return output.finish(status);
}
