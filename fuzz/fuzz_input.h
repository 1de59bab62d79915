#pragma once
// Splits one fuzzer input into several byte strings (separated by 0xFF 0x00), so one
// target can fuzz every argument of a call.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tolvani::fuzz {

inline std::vector<std::string> split_input(const std::uint8_t* data, std::size_t size, std::size_t parts) {
    std::vector<std::string> out(parts);
    std::size_t part = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (part + 1 < parts && i + 1 < size && data[i] == 0xFF && data[i + 1] == 0x00) {
            ++part;
            ++i;
            continue;
        }
        out[part].push_back(static_cast<char>(data[i]));
    }
    return out;
}

inline int small_int(const std::string& s) { return s.empty() ? 0 : static_cast<signed char>(s[0]); }

}  // namespace tolvani::fuzz
