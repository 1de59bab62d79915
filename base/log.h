#pragma once
// One line on standard error for a failure that is caught and not passed on.

#include <string_view>

namespace tolvani {

// Call only inside a catch block: writes "tolvani: <where>: <what was thrown>".
void log_caught_exception(std::string_view where) noexcept;

}  // namespace tolvani
