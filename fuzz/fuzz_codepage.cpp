// Code-page conversions on arbitrary bytes; the direct UTF-8/GBK conversions are held to the
// way through UTF-16.
#include <cstdint>

#include "base/codepage.h"
#include "base/encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolvani;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)gbk_to_utf8_until_zero(bytes);
    (void)utf8_to_gbk_until_zero(bytes);
    (void)big5_to_simplified_gbk(bytes);
    // The direct conversions must give what the way through UTF-16 gives.
    if (utf8_to_gbk(bytes) != wide_to_multibyte(multibyte_to_wide(bytes, CodePage::Utf8), CodePage::Gbk))
        __builtin_trap();
    if (gbk_to_utf8(bytes) != wide_to_multibyte(multibyte_to_wide(bytes, CodePage::Gbk), CodePage::Utf8))
        __builtin_trap();
    (void)gbk_keeps_ascii_structure(bytes);
    std::u16string units(size / 2, u'\0');
    for (std::size_t i = 0; i + 1 < size; i += 2)
        units[i / 2] = static_cast<char16_t>(data[i] | data[i + 1] << 8);
    (void)utf16_to_multibyte(units, 936);
    (void)wide_to_multibyte(units, CodePage::Gbk, std::string_view());
    (void)map_gbk_to_simplified(bytes);
    return 0;
}
