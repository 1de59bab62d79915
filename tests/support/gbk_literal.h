#pragma once
// GBK bytes from the UTF-8 literals the tests are written in.
#include "base/codepage.h"

namespace tolvani::test {

inline std::string G(std::string_view utf8_text) { return utf8_to_gbk(utf8_text); }

// Every double-byte GBK character (lead 0x81-0xFE, trail 0x40-0xFE but 0x7F), one after another.
inline std::string all_double_byte_gbk() {
    std::string all;
    for (int lead = 0x81; lead <= 0xFE; ++lead)
        for (int trail = 0x40; trail <= 0xFE; ++trail)
            if (trail != 0x7F) {
                all.push_back(static_cast<char>(lead));
                all.push_back(static_cast<char>(trail));
            }
    return all;
}

}  // namespace tolvani::test
