#pragma once
// Runs a program to its end and collects what it wrote, for tests of built programs.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace tolvani::test {

struct ProgramRun {
    int status = -1;  // the exit status; -1 when the program did not start or did not exit
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs program with args (program itself is argv[0]) in this process's environment.
ProgramRun run_program(const std::string& program, const std::vector<std::string>& args);
// The same with environment: "NAME=value" entries put in place of (or beside) this process's own.
ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& environment);

// A program started and left running, so a test can act on it (signal it, wait for a file
// it writes) before collecting it. Its output goes to files in a folder of its own.
class StartedProgram final {
  public:
    // environment: "NAME=value" entries put in place of (or beside) this process's own.
    StartedProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::vector<std::string>& environment);
    ~StartedProgram();  // a program still running is killed
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    bool started() const { return pid_ > 0; }
    bool signal(int number) const;

    // Waits at most limit for the end; the run's status stays -1 when it did not end (it is
    // then killed) or was ended by a signal. ended_at, when given, receives the moment the
    // end was seen (within a millisecond).
    ProgramRun wait(std::chrono::milliseconds limit,
                    std::chrono::steady_clock::time_point* ended_at = nullptr);

  private:
    pid_t pid_ = -1;
    std::filesystem::path out_path_;
    std::filesystem::path err_path_;
};

}  // namespace tolvani::test
