#include "base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <random>
#include <string>

namespace tolvani {

namespace {

// Closes the descriptor when the scope ends unless released.
class FileDescriptor final {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now and reports whether the last writes reached the file system.
    bool close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Creates a new file beside target with a name nobody else uses; the process umask
// applies to its permissions as it would to a plain new file.
int create_temporary_beside(const std::filesystem::path& target, std::filesystem::path& temp) {
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = ".";
        name += target.filename().string();
        for (const std::string& part :
             {std::to_string(::getpid()), std::to_string(counter++), std::to_string(random())})
            name.append(".").append(part);
        name += ".tmp";
        temp = target;
        temp.replace_filename(name);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

Bytes read_file(const std::filesystem::path& path) {
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    // Only regular files: a directory or a pipe has no contents to give.
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    Bytes contents;
    contents.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return {};
        }
        if (got == 0) break;
        contents.append(buffer, static_cast<std::size_t>(got));
    }
    return contents;
}

bool write_file(const std::filesystem::path& path, std::string_view bytes) {
    if (path.empty()) return false;
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!fd.valid()) return false;
    const bool written = write_all(fd.get(), bytes);
    return fd.close() && written;
}

bool replace_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                             std::optional<std::filesystem::perms> mode) {
    if (path.empty() || !path.has_filename()) return false;
    std::filesystem::path temp;
    FileDescriptor fd(create_temporary_beside(path, temp));
    if (!fd.valid()) return false;

    // The given permissions, or those of the file being replaced. Set before a byte is
    // written, so private contents are never readable by others, not even for a moment.
    struct stat old_info {};
    if (mode)
        ::fchmod(fd.get(), static_cast<mode_t>(*mode) & 07777);
    else if (::stat(path.c_str(), &old_info) == 0)
        ::fchmod(fd.get(), old_info.st_mode & 07777);

    const bool ok = write_all(fd.get(), bytes) && ::fsync(fd.get()) == 0 && fd.close() &&
                    ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable; the new contents are already in place if this fails.
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) ::fsync(dir.get());
    return true;
}

}  // namespace tolvani
