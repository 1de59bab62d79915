// The character-by-character traditional-to-simplified mapping over GBK (OpenCC).
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <opencc/Lexicon.hpp>
#include <opencc/MarisaDict.hpp>

#include "base/codepage.h"
#include "base/log.h"

namespace tolvani {

namespace {

// The character-by-character traditional-to-simplified table over GBK double-byte codes,
// built once from OpenCC's TSCharacters dictionary (the phrase dictionaries would rewrite
// whole words, which the Windows mapping never does). Only pairs where both characters
// are double-byte GBK are kept, so a mapping never changes the byte length.
class SimplifiedTable final {
  public:
    static const SimplifiedTable* instance() {
        static std::once_flag once;
        static std::unique_ptr<SimplifiedTable> table;
        std::call_once(once, [] {
            auto built = std::make_unique<SimplifiedTable>();
            if (built->load("/usr/share/opencc/TSCharacters.ocd2")) table = std::move(built);
        });
        return table.get();
    }

    std::uint16_t map(std::uint16_t code) const { return codes_[code]; }

    bool load(const char* path) {
        for (std::size_t i = 0; i < codes_.size(); ++i) codes_[i] = static_cast<std::uint16_t>(i);
        std::FILE* file = std::fopen(path, "rb");
        if (!file) return false;
        try {
            const opencc::MarisaDictPtr dict = opencc::MarisaDict::NewFromFile(file);
            std::fclose(file);
            file = nullptr;
            for (const auto& entry : *dict->GetLexicon()) {
                const std::string from = utf8_to_gbk(entry->Key());
                const std::string to = utf8_to_gbk(entry->GetDefault());
                // A character GBK cannot hold comes back as "?" and so is not two bytes long.
                if (from.size() == 2 && to.size() == 2 && gbk_to_utf8(from) == entry->Key() &&
                    gbk_to_utf8(to) == entry->GetDefault())
                    codes_[code_of(from)] = code_of(to);
            }
            return true;
        } catch (...) {
            log_caught_exception("reading the traditional-to-simplified dictionary");
            if (file) std::fclose(file);
            return false;
        }
    }

    static std::uint16_t code_of(std::string_view two) {
        return static_cast<std::uint16_t>(static_cast<unsigned char>(two[0]) << 8 |
                                          static_cast<unsigned char>(two[1]));
    }

  private:
    std::array<std::uint16_t, 65536> codes_{};
};

}  // namespace

std::optional<std::string> map_gbk_to_simplified(std::string_view gbk_text) {
    const SimplifiedTable* table = SimplifiedTable::instance();
    if (!table) return std::nullopt;
    std::string out(gbk_text);
    for (std::size_t i = 0; i < out.size();) {
        const auto lead = static_cast<unsigned char>(out[i]);
        if (lead >= 0x81 && lead <= 0xFE && i + 1 < out.size()) {
            const std::uint16_t mapped =
                table->map(SimplifiedTable::code_of(std::string_view(out).substr(i, 2)));
            out[i] = static_cast<char>(mapped >> 8);
            out[i + 1] = static_cast<char>(mapped & 0xFF);
            i += 2;
        } else {
            ++i;
        }
    }
    return out;
}

}  // namespace tolvani
