// tolvani-cli: searches and link checks from the command line, over the same core as the window.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "app/cli/cli_commands.h"
#include "app/cli/cli_options.h"
#include "app/cli/cli_text.h"
#include "app/lifecycle.h"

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

}  // namespace

int main(int argc, char** argv) {
    tolvani::cli::choose_language();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const tolvani::cli::Options options = tolvani::cli::parse_options(args);
    if (!options.error.empty()) {
        std::cerr << tolvani::cli::error_text(options);
        return 2;
    }
    tolvani::start_up();
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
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
