#pragma once
// Texts as JSON strings, for the command line's lines and the JSON Lines export.

#include <string>
#include <string_view>

namespace tolvani {

// text (UTF-8) as a JSON string, quotes included. Control characters never pass raw: C0 as
// \n, \r, \t or \u00XX, and DEL and C1 as \u007f and \u0080 to \u009f; a byte that is no
// UTF-8 becomes \ufffd.
std::string json_string(std::string_view text);

}  // namespace tolvani
