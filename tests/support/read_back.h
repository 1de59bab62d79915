#pragma once
// Exports read back by other programs' readers: Python's csv and json modules.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tolvani::test {

// The records of a CSV file (UTF-8, a byte-order mark allowed) as Python's csv module reads
// them, header included; or of a JSON Lines file as json.loads reads each line, as the
// fields number, title, link, code, source, found, state (null as ""). nullopt when Python
// refuses the file (bad UTF-8, bad JSON).
std::optional<std::vector<std::vector<std::string>>> read_back_csv(const std::filesystem::path& file);
std::optional<std::vector<std::vector<std::string>>> read_back_json_lines(const std::filesystem::path& file);

}  // namespace tolvani::test
