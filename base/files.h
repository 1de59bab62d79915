#pragma once
#include <filesystem>
#include <optional>

#include "base/text.h"

namespace tolvani {

// The whole file, or empty bytes when it is missing or unreadable.
Bytes read_file(const std::filesystem::path& path);

// Creates or truncates the file and writes the bytes; false on any failure.
bool write_file(const std::filesystem::path& path, std::string_view bytes);

// Writes a temporary file beside path and renames it over path, so readers see either
// the old or the new contents, never a half-written file. The new file keeps the old
// one's permissions, or takes `mode` when one is given (private files). false on any
// failure.
bool replace_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                             std::optional<std::filesystem::perms> mode = std::nullopt);

}  // namespace tolvani
