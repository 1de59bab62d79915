// Files written whole or not at all.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <random>
#include <string>

#include "base/file_descriptor.h"
#include "base/files.h"
#include "base/temp_folder.h"

namespace tolvani {

namespace {

std::filesystem::path folder_of(const std::filesystem::path& path) {
    const std::filesystem::path folder = path.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// The temporaries of path are ".<name>.<process mark>.<number>.tmp" in its folder: hidden,
// and named after their writer, so that one a killed writer left can be told and removed.
std::string temporary_prefix(const std::filesystem::path& path) {
    return "." + path.filename().string() + ".";
}

std::filesystem::path temporary_name(const std::filesystem::path& path) {
    static std::atomic<unsigned> counter{0};
    static const std::string mark = process_mark();
    std::random_device random;
    std::filesystem::path temp = path;
    temp.replace_filename(temporary_prefix(path) + mark + "." + std::to_string(counter++) + "-" +
                          std::to_string(random()) + ".tmp");
    return temp;
}

// Removes the temporaries of path whose writers no longer run.
void remove_stale_temporaries(const std::filesystem::path& path) {
    const std::string prefix = temporary_prefix(path);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder_of(path), ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix) || !name.ends_with(".tmp") || !entry.is_regular_file(ec) ||
            entry.is_symlink(ec))
            continue;
        const std::string rest = name.substr(prefix.size());
        if (!process_runs(rest.substr(0, rest.find('.')))) std::filesystem::remove(entry.path(), ec);
    }
}

// A new file for the contents, in path's folder so that it can be renamed over path. Unnamed
// (O_TMPFILE) where the file system allows: a writer killed before it is given a name leaves
// nothing at all. `named` tells whether it has its name (temp) already.
int create_temporary(const std::filesystem::path& path, std::filesystem::path& temp, bool& named) {
    static const bool proc_fds = ::access("/proc/self/fd", X_OK) == 0;
    temp = temporary_name(path);
    if (proc_fds) {
        const int fd = ::open(folder_of(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) {
            named = false;
            return fd;
        }
    }
    named = true;
    for (int attempt = 0; attempt < 100; ++attempt, temp = temporary_name(path)) {
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Gives an unnamed temporary its name, once its contents are on the disk.
bool name_temporary(int fd, const std::filesystem::path& temp) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

}  // namespace

FileStatus replace_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                                   std::optional<std::filesystem::perms> mode) {
    if (path.empty() || !path.has_filename()) return {FileFault::NotAFile, EISDIR};
    remove_stale_temporaries(path);
    std::filesystem::path temp;
    bool named = false;
    FileDescriptor fd(create_temporary(path, temp, named));
    if (!fd.valid()) return system_failure(errno);

    // The given permissions, or those of the file being replaced. Set before a byte is
    // written, so private contents are never readable by others, not even for a moment.
    struct stat old_info {};
    if (mode)
        ::fchmod(fd.get(), static_cast<mode_t>(*mode) & 07777);
    else if (::stat(path.c_str(), &old_info) == 0 && S_ISREG(old_info.st_mode))
        ::fchmod(fd.get(), old_info.st_mode & 07777);

    bool ok = write_all(fd.get(), bytes) && ::fsync(fd.get()) == 0;
    if (ok && !named) ok = named = name_temporary(fd.get(), temp);
    int error = ok ? 0 : errno;
    // close() is where some file systems report a write that did not fit.
    if (!fd.close() && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        if (named) ::unlink(temp.c_str());
        return system_failure(error);
    }
    // Make the rename itself durable; the new contents are already in place if this fails.
    FileDescriptor dir(::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) ::fsync(dir.get());
    return {};
}

std::filesystem::path kept_aside_path(const std::filesystem::path& path) {
    std::filesystem::path aside = path;
    aside += ".bak";
    return aside;
}

FileStatus keep_aside(const std::filesystem::path& path) {
    const std::filesystem::path aside = kept_aside_path(path);
    std::error_code ec;
    // An older file kept aside gives way; a folder of the user's under that name does not.
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(aside, ec)))
        std::filesystem::remove(aside, ec);
    if (::rename(path.c_str(), aside.c_str()) != 0) return system_failure(errno);
    return {};
}

}  // namespace tolvani
