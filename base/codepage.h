#pragma once
// Code-page conversions through UTF-16 (ICU converters) and the character-by-character
// traditional-to-simplified mapping (OpenCC, TSCharacters only).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvani {

enum class CodePage { Gbk = 936, Utf8 = 65001, Big5 = 950 };

// Converts every byte of input (zero bytes included). Invalid sequences become U+FFFD.
std::u16string multibyte_to_wide(std::string_view input, CodePage page);
// The same, and offsets[k] is the byte offset in input of the character that unit k
// belongs to (offsets rise with k), so a run of units maps back to the exact bytes.
std::u16string multibyte_to_wide(std::string_view input, CodePage page, std::vector<std::int32_t>& offsets);

// Converts every unit of input. A character the code page cannot hold becomes
// default_char; when default_char is nullopt the code page's own default ("?") is used.
// An empty default_char turns the character into a zero byte.
std::string wide_to_multibyte(std::u16string_view input, CodePage page,
                              std::optional<std::string_view> default_char = std::nullopt);

// Maps a GBK text to simplified characters one character at a time (no phrase
// rewriting); the result has the same byte length and other bytes stay as they are.
// nullopt when the mapping is not available.
std::optional<std::string> map_gbk_to_simplified(std::string_view gbk);

// Whole-text conversions for the program's own strings and for file names. utf8_to_gbk(): UTF-8
// to GBK, anything GBK cannot hold as "?"; gbk_to_utf8(): GBK to UTF-8. Both convert every byte.
// The sources are UTF-8, so a Chinese literal reaches the logic as utf8_to_gbk("...").
std::string utf8_to_gbk(std::string_view utf8_text);
std::string gbk_to_utf8(std::string_view gbk_text);
// gbk_to_utf8(gbk_text) appended to out, for writers that put many texts in one buffer.
void append_gbk_as_utf8(std::string& out, std::string_view gbk_text);

// Builds the GBK tables behind the conversions above now. The first conversion that needs
// them builds them otherwise (a few milliseconds, once a process): a caller about to start
// other work can have them built on a thread of its own meanwhile.
void prepare_code_page_tables();

// Whether utf8_to_gbk() keeps the ASCII of utf8_text where it was: decoded again, the GBK
// text is utf8_text with each non-ASCII character (and each invalid sequence) replaced by
// one character that is either "?" or not ASCII and no case variant of an ASCII letter
// (such as U+212A for "k"). A pattern of ASCII literals other than "?" and unbounded
// repeats of "." (stopping only at CR and LF) then matches the same stretches of both
// texts, counting bytes in one and characters in the other. False when the
// text holds a character GBK drops without a trace (U+200B, U+FEFF and other invisible
// ones), which could join two ASCII runs.
bool gbk_keeps_ascii_structure(std::string_view utf8_text);

}  // namespace tolvani
