#pragma once
#include <filesystem>

#include "base/codepage.h"
#include "base/text.h"

namespace tolvani {

// A path as GBK text, for messages that name a file.
inline Text path_text(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return utf8_to_gbk(std::string_view(reinterpret_cast<const char*>(name.data()), name.size()));
}

}  // namespace tolvani
