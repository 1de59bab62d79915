#pragma once
// Code-page conversions of texts (GBK, UTF-8, Big5) that end at their first zero byte:
// nothing after it is seen. For whole byte strings use utf8_to_gbk / gbk_to_utf8
// (base/codepage.h).

#include <string>

#include "base/text.h"

namespace tolvani {

// The UTF-16 form of text (up to its first zero byte) plus a terminating zero unit.
std::u16string multibyte_to_utf16(std::string_view text, int code_page);
// The code-page bytes of buffer up to its first zero unit; a character the code page
// cannot hold becomes the code page's default character.
Text utf16_to_multibyte(std::u16string_view buffer, int code_page);

// gbk_to_utf8 / utf8_to_gbk of the text up to its first zero byte.
Text gbk_to_utf8_until_zero(std::string_view text);
Text utf8_to_gbk_until_zero(std::string_view text);
// Big5 to GBK in simplified characters; the text ends before the first character GBK
// cannot hold.
Text big5_to_simplified_gbk(std::string_view text);

}  // namespace tolvani
