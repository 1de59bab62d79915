#pragma once
#include "base/text.h"

namespace tolvani {

// The percent-encoded UTF-8 form of a GBK keyword. With keep_safe, "," "-" "." "/",
// digits and ASCII letters pass unchanged; every other byte becomes "%XX" (upper case).
Text encode_query_keyword(std::string_view keyword, bool keep_safe = false);

}  // namespace tolvani
