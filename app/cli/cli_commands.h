#pragma once
#include <iosfwd>

#include "app/cli/cli_options.h"

namespace tolvani::cli {

// Each returns the process's exit status; each ends with shut_down() of its threads.
int run_search(const Options& options, std::ostream& out, std::ostream& err);
int run_check(const Options& options, std::ostream& out, std::ostream& err);

// Asks a running command to stop (from a signal handler's thread or another thread).
void request_stop();
bool stop_was_requested();

// The exit status of a command stopped by Ctrl+C (or SIGTERM), as shells report SIGINT.
inline constexpr int kInterruptedStatus = 130;
// A search none of whose pages was a result page (the engine unreachable, erroring, asking
// for verification, or answering with something else).
inline constexpr int kSearchFailedStatus = 4;

}  // namespace tolvani::cli
