#include "app/cli/cli_output.h"

#include <atomic>
#include <chrono>

#include "app/cli/cli_commands.h"
#include "base/codepage.h"
#include "base/control_characters.h"

namespace tolvani::cli {

namespace {

std::atomic<bool> g_stop{false};

// The field's text (UTF-8) from start on, made safe for a column and a terminal: tabs and
// line breaks would break the columns and become blanks; every other control character
// (C0, DEL, C1) and any byte that is no UTF-8 is written as "\x" and two hex digits, its
// code point (C1: U+009B is "\x9b") or the byte, so a terminal never obeys one.
void make_field_safe(std::string& out, std::size_t start) {
    const std::size_t at = first_unsafe_unit(out, start);
    if (at == out.size()) return;  // the usual field: nothing to do, nothing copied
    static constexpr char kHex[] = "0123456789abcdef";
    std::string safe(out, at);
    out.resize(at);
    for (std::size_t k = 0; k < safe.size();) {
        const Utf8Unit unit = utf8_unit_at(safe, k);
        if (unit.kind == Utf8Unit::Kind::Text) {
            out.append(safe, k, unit.length);
        } else if (unit.value == '\t' || unit.value == '\n' || unit.value == '\r') {
            out += ' ';
        } else {
            out += "\\x";
            out += kHex[(unit.value >> 4) & 15];
            out += kHex[unit.value & 15];
        }
        k += unit.length;
    }
}

}  // namespace

std::string tsv_field(std::string_view text) {
    std::string out(text);
    make_field_safe(out, 0);
    return out;
}

void append_tsv_field(std::string& out, std::string_view gbk_text) {
    const std::size_t start = out.size();
    append_gbk_as_utf8(out, gbk_text);
    make_field_safe(out, start);
}

void wait_for_threads(ThreadGroup& threads, const std::function<void()>& every_tick) {
    while (!g_stop.load() && !threads.wait_all_for(std::chrono::milliseconds(20))) {
        if (every_tick) every_tick();
    }
}

void request_stop() { g_stop.store(true); }

bool stop_was_requested() { return g_stop.load(); }

}  // namespace tolvani::cli
