#pragma once
// How reading or writing a file went, as a value a caller can word for the user.

#include <string>

namespace tolvani {

enum class FileFault {
    None,
    DiskFull,      // no room left on the disk, or the user's quota used up
    NotPermitted,  // no permission, or a read-only file system
    NotAFile,      // a folder (or something else that is not a file) stands in its place
    TooLarge,      // larger than the program takes, or than the system lets a file grow
    Damaged,       // read, but not in the form the program writes
    Other,         // any other failure of the system
};

struct FileStatus {
    FileFault fault = FileFault::None;
    int system_error = 0;  // the errno the system gave, 0 when the program itself decided

    explicit operator bool() const { return fault == FileFault::None; }
    // The system's own words for system_error (strerror), "" when there is none.
    std::string reason() const;
    bool operator==(const FileStatus&) const = default;
};

// The status for a failed call that set errno to error_number.
FileStatus system_failure(int error_number);

}  // namespace tolvani
