#pragma once
#include "base/text.h"

namespace tolvani {

// "%" with two hexadecimal digits becomes that byte; a "%" whose next two bytes are
// not both hexadecimal digits is copied and decoding goes on with the next byte; a "%"
// that is the last or second-to-last byte ends the text (it and what follows are
// dropped). When from_utf8 is true the decoded bytes are then converted from UTF-8 to GBK.
Text url_decode(std::string_view text, bool from_utf8);

}  // namespace tolvani
