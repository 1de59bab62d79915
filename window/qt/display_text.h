#pragma once
// Texts as the window shows them: never a control character that a view could act on.

#include <QString>
#include <string_view>

namespace tolvani {

// utf8_text as the window shows it: every control character (C0 including tabs and line
// breaks, DEL, and C1 U+0080–U+009F) stands as the replacement symbol U+FFFD, so a cell is
// one line and a hostile title reaches nothing that would act on it.
QString display_text(std::string_view utf8_text);

}  // namespace tolvani
