#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>

#include "base/file_status.h"
#include "base/text.h"

namespace tolvani {

// The whole file, or empty bytes when it is missing or unreadable.
Bytes read_file(const std::filesystem::path& path);

// What reading a file the user keeps gave: its bytes, or why there are none.
struct FileRead {
    Bytes bytes;
    bool exists = false;  // something stands under the name, readable or not
    FileStatus status;    // why it could not be read; bytes is then empty
};

// The whole file when it is a regular file of at most limit bytes. A larger one is not read
// at all (FileFault::TooLarge); a missing one is no failure (exists false).
FileRead read_file_checked(const std::filesystem::path& path, std::uintmax_t limit);

// Creates or truncates the file and writes the bytes in place; false on any failure. For
// tests and tools: the program's own files are written with replace_file_atomically().
bool write_file(const std::filesystem::path& path, std::string_view bytes);

// Writes the bytes to a temporary file in path's folder, flushes them to the disk and renames
// the file over path: readers see the old or the new contents, never a part, and a failure
// (a full disk among them) leaves the old file byte for byte. The new file keeps the old
// one's permissions, or takes `mode` when one is given (private files). A killed writer
// leaves no temporary behind that the next write of path does not remove.
FileStatus replace_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                                   std::optional<std::filesystem::perms> mode = std::nullopt);

// path + ".bak": where a file the program cannot read is kept, instead of being written over.
std::filesystem::path kept_aside_path(const std::filesystem::path& path);

// Renames path to kept_aside_path(path), replacing an older file kept there.
FileStatus keep_aside(const std::filesystem::path& path);

}  // namespace tolvani
