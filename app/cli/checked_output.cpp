#include "app/cli/checked_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "app/cli/cli_commands.h"
#include "app/cli/cli_text.h"

namespace tolvani::cli {

namespace {

constexpr std::size_t kGather = 64 * 1024;

// Writes everything to fd; errno of the failure, or 0.
int write_everything(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

std::string system_words(int error) {
    char buffer[256] = {};
    return ::strerror_r(error, buffer, sizeof buffer);
}

}  // namespace

bool CheckedBuffer::write_out_locked() {
    if (failure_.load() != 0) {
        pending_.clear();  // the stream has failed already: nothing more goes out
        return false;
    }
    const int error = write_everything(fd_, pending_.data(), pending_.size());
    pending_.clear();
    if (error == 0) return true;
    failure_.store(error);
    request_stop();  // nobody would see the rest of the command's work
    return false;
}

CheckedBuffer::int_type CheckedBuffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    std::lock_guard lock(mutex_);
    pending_ += traits_type::to_char_type(c);
    if (pending_.size() >= kGather && !write_out_locked()) return traits_type::eof();
    return failure_.load() == 0 ? c : traits_type::eof();
}

std::streamsize CheckedBuffer::xsputn(const char* s, std::streamsize n) {
    std::lock_guard lock(mutex_);
    pending_.append(s, static_cast<std::size_t>(n));
    if (pending_.size() >= kGather && !write_out_locked()) return 0;
    return failure_.load() == 0 ? n : 0;
}

int CheckedBuffer::sync() {
    std::lock_guard lock(mutex_);
    return write_out_locked() ? 0 : -1;
}

CheckedOutput::CheckedOutput()
    : out_(STDOUT_FILENO),
      err_(STDERR_FILENO),
      old_out_(std::cout.rdbuf(&out_)),
      old_err_(std::cerr.rdbuf(&err_)) {}

CheckedOutput::~CheckedOutput() {
    std::cout.flush();
    std::cerr.flush();
    std::cout.rdbuf(old_out_);
    std::cerr.rdbuf(old_err_);
}

int CheckedOutput::finish(int status) {
    std::cout.flush();
    std::cerr.flush();
    const int out_error = out_.failure(), err_error = err_.failure();
    if (out_error == 0 && err_error == 0) return status;
    const std::string line =
        "tolvani-cli: " +
        (out_error != 0 ? fill(tr("could not write to standard output: %s"), {system_words(out_error)})
                        : fill(tr("could not write to standard error: %s"), {system_words(err_error)})) +
        "\n";
    // Straight to the descriptor: the stream may have failed already, and a second try
    // may still go through (it is only said, never waited for).
    (void)write_everything(STDERR_FILENO, line.data(), line.size());
    return kWriteFailedStatus;
}

}  // namespace tolvani::cli
