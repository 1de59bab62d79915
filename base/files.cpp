/*
 * Reads and writes whole files through FileDescriptor, which closes the descriptor on every early
 * return. read_file_checked fills a FileRead in order: open, fstat, then the type and size checks,
 * then a read loop to end of file. Each failure records a status and returns at once.
 */
#include "base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/file_descriptor.h"

namespace tolvani {

FileRead read_file_checked(const std::filesystem::path& path, std::uintmax_t limit) {
    FileRead read;
    // Not blocking: a pipe or a device put in the file's place must not hold the program up.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid()) {
        // Only ENOENT means nothing is there; any other error means something stands under the
        // name but cannot be opened.
        read.exists = errno != ENOENT;
        if (read.exists) read.status = system_failure(errno);
        return read;
    }
    read.exists = true;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        read.status = system_failure(errno);
        return read;
    }
    if (!S_ISREG(info.st_mode)) {
        // A folder gets EISDIR so reason() has words; other kinds, such as a pipe or device, get
        // 0.
        read.status = {FileFault::NotAFile, S_ISDIR(info.st_mode) ? EISDIR : 0};
        return read;
    }
    // Checked before any byte is read, so an oversized file is never loaded.
    if (static_cast<std::uintmax_t>(info.st_size) > limit) {
        read.status = {FileFault::TooLarge, 0};
        return read;
    }
    // The stat size only sizes the buffer; the loop reads until read() returns 0, not up to
    // st_size.
    read.bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            read.status = system_failure(errno);
            // Cleared so that bytes is empty whenever a status is set.
            read.bytes.clear();
            return read;
        }
        if (got == 0) break;
        // A file that grows while it is read is still held to the limit.
        if (read.bytes.size() + static_cast<std::size_t>(got) > limit) {
            read.status = {FileFault::TooLarge, 0};
            read.bytes.clear();
            return read;
        }
        read.bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return read;
}

Bytes read_file(const std::filesystem::path& path) {
    // -1 converts to the largest uintmax_t, so there is no limit; a missing file and a failed read
    // both give empty bytes.
    return read_file_checked(path, static_cast<std::uintmax_t>(-1)).bytes;
}

bool write_file(const std::filesystem::path& path, std::string_view bytes) {
    if (path.empty()) return false;
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!fd.valid()) return false;
    const bool written = write_all(fd.get(), bytes);
    // close() runs first even after a failed write, so the descriptor is closed and a failure it
    // reports also gives false.
    return fd.close() && written;
}

}  // namespace tolvani
