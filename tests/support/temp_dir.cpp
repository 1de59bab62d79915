/*
 * Creates a directory with a random name under the system temporary folder and removes it with its
 * contents when destroyed.
 */
#include "tests/support/temp_dir.h"

#include <random>
#include <string>

namespace tolvani::test {

TempDir::TempDir() {
    std::random_device rd;
    for (;;) {
        path_ = std::filesystem::temp_directory_path() / ("tolvani-test-" + std::to_string(rd()));
        std::error_code ec;
        // create_directory returns false when the name is taken, and another random name is then
        // tried.
        if (std::filesystem::create_directory(path_, ec)) break;
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace tolvani::test
