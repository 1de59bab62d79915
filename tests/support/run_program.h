#pragma once
// Runs a program to its end and collects what it wrote, for tests of built programs.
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

}  // namespace tolvani::test
