// tolvani-cli: searches and link checks from the command line, over the same core as the window.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "app/cli/cli_commands.h"
#include "app/cli/cli_options.h"
#include "app/lifecycle.h"

namespace {

void on_signal(int) { tolvani::cli::request_stop(); }

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const tolvani::cli::Options options = tolvani::cli::parse_options(args);
    if (!options.error.empty()) {
        std::cerr << "tolvani-cli: " << options.error << "\n\n" << tolvani::cli::usage();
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
            return tolvani::cli::run_search(options, std::cout, std::cerr);
        case tolvani::cli::Command::Check:
            return tolvani::cli::run_check(options, std::cout, std::cerr);
        case tolvani::cli::Command::None:
            break;
    }
    std::cerr << tolvani::cli::usage();
    return 2;
}
