#pragma once
#include <filesystem>

namespace tolvani::test {

// A fresh directory under the system's temporary folder, removed with its contents.
class TempDir final {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace tolvani::test
