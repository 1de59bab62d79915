#pragma once
// The extraction code (提取码) of a share: four letters or digits that a share's owner
// writes beside its link, without which the share will not open.

#include <string>
#include <string_view>

namespace tolvani {

// The code the title (UTF-8) or the link gives: the link's "pwd=" parameter first, then
// the first "提取码", "提取密码", "密码", "访问码", "验证码", "code" or "pwd" in the title
// followed by "：", ":", "=", blanks or nothing and exactly four letters or digits.
// Full-width letters, digits and colons count as their ASCII forms. "" when there is none.
std::string find_extraction_code(std::string_view utf8_title, std::string_view link);

// Full-width ASCII forms (U+FF01 to U+FF5E) and the ideographic space as ASCII; every
// other byte as it is.
std::string fold_full_width(std::string_view utf8_text);

}  // namespace tolvani
