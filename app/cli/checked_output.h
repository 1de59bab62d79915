#pragma once
// Standard output and standard error through buffers that notice a failed write (a full
// disk, a file system gone read-only): the first failure asks the running command to stop,
// and the program ends with kWriteFailedStatus instead of reporting success.

#include <atomic>
#include <mutex>
#include <streambuf>
#include <string>

namespace tolvani::cli {

inline constexpr int kWriteFailedStatus = 5;

// A stream buffer over a file descriptor that any thread may write to: whole writes, kept
// until a flush or until 64 KB have gathered.
class CheckedBuffer final : public std::streambuf {
  public:
    explicit CheckedBuffer(int fd) : fd_(fd) {}
    // The errno of the first failed write; 0 while every write has gone through.
    int failure() const { return failure_.load(); }

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

  private:
    bool write_out_locked();

    const int fd_;
    std::mutex mutex_;
    std::string pending_;
    std::atomic<int> failure_{0};
};

// Puts checked buffers under std::cout and std::cerr for its lifetime.
class CheckedOutput final {
  public:
    CheckedOutput();
    ~CheckedOutput();
    CheckedOutput(const CheckedOutput&) = delete;
    CheckedOutput& operator=(const CheckedOutput&) = delete;

    // status, or kWriteFailedStatus when a write failed (std::cout flushed first), said on
    // standard error where that still can be written.
    int finish(int status);

  private:
    CheckedBuffer out_;
    CheckedBuffer err_;
    std::streambuf* old_out_;
    std::streambuf* old_err_;
};

}  // namespace tolvani::cli
