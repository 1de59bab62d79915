#pragma once
// Ways for a test to make writing a file fail as a damaged or full disk would.
#include <sys/resource.h>

#include <filesystem>
#include <string_view>

#include "tests/support/temp_dir.h"

namespace tolvani::test {

// A folder on a file system of its own, so small that it is full once fill() has run: the
// files written before stay, every later write meets ENOSPC. A tmpfs, which needs the right
// to mount (root, as CI runs); mounted() is false where it could not be had.
class FullDisk final {
  public:
    FullDisk();
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::filesystem::path& path() const { return dir_.path(); }
    // Takes up every free block that is left.
    void fill() const;

  private:
    TempDir dir_;
    bool mounted_ = false;
};

// For its lifetime, a file of this process cannot grow past limit bytes (EFBIG, for root
// too); SIGXFSZ is ignored so that the write fails instead of ending the process.
class FileSizeLimit final {
  public:
    explicit FileSizeLimit(rlim_t limit);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit saved_{};
    void (*old_handler_)(int) = nullptr;
};

// Whether permissions bind this process (they do not bind root).
bool permissions_bind();

}  // namespace tolvani::test
