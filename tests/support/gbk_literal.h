#pragma once
// GBK bytes from the UTF-8 literals the tests are written in.
#include "runtime/codepage.h"

namespace tolvani::test {

inline std::string G(std::string_view utf8_text) { return gbk(utf8_text); }

}  // namespace tolvani::test
