// A helper program for the run-directory tests: prints run_directory() as this program
// sees it from the folder it was copied to. With --remove-own-folder it first removes
// the folder it lives in, so that its program folder is no longer one it could write to.
#include <filesystem>
#include <iostream>
#include <string_view>

#include "base/run_directory.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "--remove-own-folder") {
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::read_symlink("/proc/self/exe").parent_path(), ec);
        if (ec) return 3;
    }
    std::cout << tolvani::run_directory().string() << "\n";
    return 0;
}
