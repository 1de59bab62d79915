/*
 * Turns a message box into one line on standard error: caption, a blank, then text.
 */
#include "app/cli/console_desktop.h"

#include <iostream>

#include "runtime/codepage.h"

namespace tolvani::cli {

void ConsoleDesktop::message_box(const Text& text, const Text& caption) {
    // std::endl flushes, so the line appears at once, even if the program then ends.
    std::cerr << utf8(caption) << " " << utf8(text) << std::endl;
}

}  // namespace tolvani::cli
