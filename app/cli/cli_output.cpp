#include "app/cli/cli_output.h"

#include <atomic>
#include <chrono>

#include "app/cli/cli_commands.h"
#include "base/codepage.h"

namespace tolvani::cli {

namespace {

std::atomic<bool> g_stop{false};

// Tabs and line breaks inside a field would break the columns: out from start on gets
// blanks in their place.
void blank_column_breaks(std::string& out, std::size_t start) {
    for (std::size_t k = start; k < out.size(); ++k)
        if (out[k] == '\t' || out[k] == '\n' || out[k] == '\r') out[k] = ' ';
}

}  // namespace

std::string tsv_field(std::string_view text) {
    std::string out(text);
    blank_column_breaks(out, 0);
    return out;
}

void append_tsv_field(std::string& out, std::string_view gbk_text) {
    const std::size_t start = out.size();
    append_gbk_as_utf8(out, gbk_text);
    blank_column_breaks(out, start);
}

void wait_for_threads(ThreadGroup& threads, const std::function<void()>& every_tick) {
    while (!g_stop.load() && !threads.wait_all_for(std::chrono::milliseconds(20))) {
        if (every_tick) every_tick();
    }
}

void request_stop() { g_stop.store(true); }

bool stop_was_requested() { return g_stop.load(); }

}  // namespace tolvani::cli
