/*
 * Starts programs with posix_spawn, sending their standard output and error to files that are read
 * once the program has ended. run_program blocks until the child exits and keeps the files in a
 * TempDir that is removed on return. StartedProgram leaves the child running and puts its files in
 * one folder shared by all its objects. Both give the child this process's environment with the
 * test's entries merged in.
 */
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "base/files.h"
#include "tests/support/temp_dir.h"

namespace tolvani::test {

namespace {

// posix_spawn takes char* const*, hence the const_casts. The pointers borrow from program and
// args, which must outlive the vector.
std::vector<char*> argv_of(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    return argv;
}

pid_t spawn(const std::string& program, const std::vector<std::string>& args, char* const* environment,
            const std::string& out_path, const std::string& err_path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child opens these over descriptors 1 and 2, truncating them.
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv = argv_of(program, args);
    pid_t pid = 0;
    // posix_spawn does no PATH search, so program must be a path such as /usr/bin/env. Failure
    // gives -1.
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// This process's environment with the given entries in place of (or beside) its own.
std::vector<std::string> merged_environment(const std::vector<std::string>& environment) {
    std::vector<std::string> entries = environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        // The key keeps its '=', so "PATH=" matches "PATH=/x" but not "PATHEXT=/y". This process's
        // entry is dropped when a given entry matches it.
        const std::string key = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& given : environment) replaced = replaced || given.starts_with(key);
        if (!replaced) entries.push_back(entry);
    }
    return entries;
}

// The pointers point into entries, which must stay alive and unchanged until the spawn.
std::vector<char*> pointers_to(std::vector<std::string>& entries) {
    std::vector<char*> envp;
    for (std::string& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    return envp;
}

// Because it is static, StartedProgram output stays readable for the whole test process.
TempDir& output_folder() {
    static TempDir dir;
    return dir;
}

}  // namespace

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args) {
    return run_program(program, args, {});
}

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& environment) {
    std::vector<std::string> entries = merged_environment(environment);
    const std::vector<char*> envp = pointers_to(entries);
    TempDir dir;
    const std::string out_path = (dir.path() / "out").string();
    const std::string err_path = (dir.path() / "err").string();
    ProgramRun run;
    const pid_t pid = spawn(program, args, envp.data(), out_path, err_path);
    if (pid <= 0) return run;
    int wait_status = 0;
    if (waitpid(pid, &wait_status, 0) == pid && WIFEXITED(wait_status)) run.status = WEXITSTATUS(wait_status);
    run.out = read_file(out_path);
    run.err = read_file(err_path);
    return run;
}

StartedProgram::StartedProgram(const std::string& program, const std::vector<std::string>& args,
                               const std::vector<std::string>& environment) {
    static int serial = 0;
    // The pid and a running count keep names apart in the shared folder, as in 4242-1.out and
    // 4242-2.out.
    const std::string name = std::to_string(::getpid()) + "-" + std::to_string(++serial);
    out_path_ = output_folder().path() / (name + ".out");
    err_path_ = output_folder().path() / (name + ".err");

    std::vector<std::string> entries = merged_environment(environment);
    const std::vector<char*> envp = pointers_to(entries);
    pid_ = spawn(program, args, envp.data(), out_path_.string(), err_path_.string());
}

StartedProgram::~StartedProgram() {
    // Without this check kill(-1, ...) would signal every process this one may signal. After
    // wait() pid_ is -1, so nothing is done.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

bool StartedProgram::signal(int number) const { return pid_ > 0 && ::kill(pid_, number) == 0; }

ProgramRun StartedProgram::wait(std::chrono::milliseconds limit,
                                std::chrono::steady_clock::time_point* ended_at) {
    ProgramRun run;
    if (pid_ <= 0) return run;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int wait_status = 0;
    pid_t waited = 0;
    // Polls once a millisecond with WNOHANG. With a limit of 100 ms and an exit at 30 ms, the loop
    // ends at about 30 ms.
    while ((waited = waitpid(pid_, &wait_status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (ended_at) *ended_at = std::chrono::steady_clock::now();
    // Otherwise the child is killed and reaped, and status stays -1. In both cases pid_ becomes
    // -1, so the destructor does nothing more.
    if (waited == pid_) {
        pid_ = -1;
        if (WIFEXITED(wait_status)) run.status = WEXITSTATUS(wait_status);
    } else {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    run.out = read_file(out_path_);
    run.err = read_file(err_path_);
    return run;
}

}  // namespace tolvani::test
