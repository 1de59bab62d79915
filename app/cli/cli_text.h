#pragma once
// tolvani-cli's human-facing texts in the user's language, through gettext. The English
// text is the message's key; po/zh_CN.po holds its Chinese. What programs read (the rows,
// JSON, reason codes, exit statuses) is never translated.

#include <initializer_list>
#include <string>
#include <string_view>

namespace tolvani::cli {

// The message catalogue's name: share/locale/<language>/LC_MESSAGES/tolvani-cli.mo.
inline constexpr const char* kTextDomain = "tolvani-cli";

// Chooses the language from LC_ALL, LC_MESSAGES, LANG and LANGUAGE as gettext reads them, even
// where the locale asked for is not installed, and points gettext at the catalogue beside the
// program (<program folder>/../share/locale: installed, or in the build tree). Call once, first
// thing in main, before any thread starts: it may set LANGUAGE in the environment.
void choose_language();

// The message in the chosen language; the English text itself where none is chosen or the
// catalogue lacks it.
const char* tr(const char* english);
// The same for a message that names a count: one is the English for 1, many for any other n.
const char* tr_n(const char* one, const char* many, unsigned long n);

// text with each "%s" replaced by the next of values, in order.
std::string fill(std::string_view text, std::initializer_list<std::string_view> values);

}  // namespace tolvani::cli
