/*
 * Makes file writes fail on demand. FullDisk mounts a 256k tmpfs over its temp folder, and fill()
 * writes into it until nothing more fits. FileSizeLimit lowers the soft RLIMIT_FSIZE while SIGXFSZ
 * is ignored, and its destructor puts back the saved limit and handler.
 */
#include "tests/support/file_faults.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <csignal>
#include <string>

namespace tolvani::test {

FullDisk::FullDisk() {
    mounted_ = ::mount("tolvani-test", dir_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC,
                       "size=256k,mode=0755") == 0;
}

FullDisk::~FullDisk() {
    if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
}

void FullDisk::fill() const {
    const std::string filler = (dir_.path() / ".filler").string();
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::string block(4096, 'x');
    // Whole blocks come first, until a write returns zero or fails, as with ENOSPC once the 256k
    // are used.
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    // The last partial block too, byte by byte.
    while (::write(fd, "x", 1) > 0) {
    }
    ::close(fd);
}

FileSizeLimit::FileSizeLimit(rlim_t limit) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    lowered.rlim_cur = limit;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
}

FileSizeLimit::~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, old_handler_);
}

bool permissions_bind() { return ::geteuid() != 0; }

}  // namespace tolvani::test
