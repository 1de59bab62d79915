#pragma once
// Finding control characters in UTF-8 text, for every writer whose output may reach a
// terminal: C0 (U+0000–U+001F), DEL (U+007F) and C1 (U+0080–U+009F, which a terminal may
// read as ESC [ and the like), and bytes that are not UTF-8 at all (a terminal reading
// single bytes may take 0x9B for CSI).

#include <cstddef>
#include <string_view>

namespace tolvani {

struct Utf8Unit {
    enum class Kind {
        Text,     // a character that is safe to show as it is
        Control,  // a C0 or C1 control character or DEL; value is its code point
        NotUtf8,  // a byte that starts no valid UTF-8 sequence; value is the byte
    };
    Kind kind = Kind::Text;
    std::size_t length = 1;  // bytes it takes, at least 1
    unsigned value = 0;      // for Control and NotUtf8
};

// What stands at text[at] (at < text.size()).
Utf8Unit utf8_unit_at(std::string_view text, std::size_t at);

// Where the next byte at or after from stands that may start something other than plain
// printable ASCII: a control byte, DEL or a byte of 0x80 and up. text.size() when none does.
std::size_t next_non_ascii_or_control(std::string_view text, std::size_t from);

// Where the first unit at or after from stands that is not Text; text.size() when none is.
std::size_t first_unsafe_unit(std::string_view text, std::size_t from);

}  // namespace tolvani
