/*
 * Turns an errno into a FileStatus and back into words. system_failure sorts the codes a user can
 * act on into FileFault kinds, and reason() asks the C library for the message.
 */
#include "base/file_status.h"

#include <cerrno>
#include <cstring>

namespace tolvani {

std::string FileStatus::reason() const {
    // Zero means the program itself decided, so there is no system message.
    if (system_error == 0) return {};
    char buffer[256] = {};
    // The GNU strerror_r, which may hand back a static text in place of buffer.
    return ::strerror_r(system_error, buffer, sizeof buffer);
}

FileStatus system_failure(int error_number) {
    FileFault fault = FileFault::Other;
    switch (error_number) {
        case ENOSPC:
        case EDQUOT:
            fault = FileFault::DiskFull;
            break;
        case EACCES:
        case EPERM:
        case EROFS:
            fault = FileFault::NotPermitted;
            break;
        case EISDIR:
        case ENOTDIR:
            fault = FileFault::NotAFile;
            break;
        case EFBIG:
            fault = FileFault::TooLarge;
            break;
        // Any other code stays Other but keeps its errno for reason().
        default:
            break;
    }
    return {fault, error_number};
}

}  // namespace tolvani
