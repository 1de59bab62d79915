#pragma once
// What both commands share: the forms of their output and the wait for their threads.
#include <functional>
#include <string>
#include <string_view>

#include "base/json_text.h"
#include "base/threads.h"

namespace tolvani::cli {

// text (UTF-8) as one tab-separated column: tabs and line breaks become blanks, and every
// other control character (C0, DEL, C1) and any byte that is no UTF-8 becomes "\x" and
// two hex digits ("\x1b"), so that no terminal obeys it.
std::string tsv_field(std::string_view text);
// tsv_field(gbk_to_utf8(gbk_text)) appended to out without the copies.
void append_tsv_field(std::string& out, std::string_view gbk_text);

// Waits until the threads end on their own or a stop is asked for (Ctrl+C).
// Returns as soon as the threads end; Ctrl+C only sets a flag (a signal handler may not
// wake a condition variable), so the flag is looked at every 20 ms meanwhile, and
// every_tick runs then.
void wait_for_threads(ThreadGroup& threads, const std::function<void()>& every_tick = {});

}  // namespace tolvani::cli
