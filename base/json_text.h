#pragma once
// Texts as JSON strings, for the command line's lines and the JSON Lines export.

#include <string>
#include <string_view>

namespace tolvani {

// text (UTF-8) as a JSON string, quotes included.
std::string json_string(std::string_view text);

}  // namespace tolvani
