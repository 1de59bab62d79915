// tolvani-standin-engine: serves search result pages locally.
//   tolvani-standin-engine [--port N] [--results N] [--pages N] [--delay-ms N] [--codes-and-repeats]
// Then start the program with TOLVANI_SEARCH_HOST=127.0.0.1:N to search against it.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>

#include "tools/standin/standin_engine.h"

namespace {

// Of type volatile std::sig_atomic_t so the signal handler can set it and the polling loop below
// sees the change.
volatile std::sig_atomic_t g_stop = 0;

void on_signal(int) { g_stop = 1; }

}  // namespace

int main(int argc, char** argv) {
    tolvani::standin::Config config;
    int port = 8080;
    for (int i = 1; i < argc; ++i) {
        // Takes the argument after the flag as its number and steps past it; a flag with nothing
        // after it ends the program with status 2, and text that is no number reads as 0.
        auto value = [&](const char* name) -> int {
            if (i + 1 >= argc) {
                std::cerr << name << " needs a number\n";
                std::exit(2);
            }
            return std::atoi(argv[++i]);
        };
        if (!std::strcmp(argv[i], "--port"))
            port = value("--port");
        else if (!std::strcmp(argv[i], "--results"))
            config.results_per_page = value("--results");
        else if (!std::strcmp(argv[i], "--pages"))
            config.pages_per_host = value("--pages");
        else if (!std::strcmp(argv[i], "--delay-ms"))
            config.delay_ms = value("--delay-ms");
        else if (!std::strcmp(argv[i], "--codes-and-repeats"))
            config.codes_and_repeats = true;
        else {
            std::cerr << "usage: " << argv[0]
                      << " [--port N] [--results N] [--pages N] [--delay-ms N] [--codes-and-repeats]\n";
            return 2;
        }
    }
    tolvani::standin::Engine engine(config);
    // A port of 0 asks the engine for any free port; bound is the port actually taken, or negative
    // on failure.
    const int bound = engine.start("127.0.0.1", port);
    if (bound < 0) {
        std::cerr << "cannot listen on 127.0.0.1:" << port << "\n";
        return 1;
    }
    std::cout << "stand-in search engine on 127.0.0.1:" << bound
              << " (TOLVANI_SEARCH_HOST=127.0.0.1:" << bound << ")" << std::endl;
    // Handlers are set only once the server runs; a signal ends the loop, and leaving main stops
    // the engine through its destructor.
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    // queries() returns the whole list each time, so reported counts what was already printed and
    // each poll prints only the newer targets.
    std::size_t reported = 0;
    while (!g_stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const auto queries = engine.queries();
        for (; reported < queries.size(); ++reported) std::cout << queries[reported].target << std::endl;
    }
    return 0;
}
