// The page reader against the straightforward way of reading a result page: the whole
// page converted to GBK, then the result pattern over it. Every row must come out the same,
// byte for byte and in the same order, for the fuzz corpus, hostile pages and generated
// pages full of what could make the two differ (characters outside GBK or dropped by it,
// invalid UTF-8, case variants of ASCII letters, CR/LF inside blocks, zero bytes).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/encoding.h"
#include "base/text.h"
#include "search/result_page.h"
#include "tests/support/utf8_of.h"
#include "tests/support/whole_page_reader.h"

namespace tolvani {
namespace {

using test::read_whole_page_in_gbk;
using test::utf8_of;

// Compares the reader with the reference on one page; true when the rows are the same.
bool same_rows(ResultPageReader& reader, const std::string& page, const std::string& name) {
    const std::vector<FoundResult> expected = read_whole_page_in_gbk(page);
    const std::vector<FoundResult> got = reader.read(page);
    if (got.size() != expected.size()) {
        ADD_FAILURE() << name << ": " << got.size() << " rows, the reference has " << expected.size();
        return false;
    }
    for (std::size_t r = 0; r < got.size(); ++r) {
        if (got[r].title != expected[r].title || got[r].link != expected[r].link) {
            ADD_FAILURE() << name << ", row " << r << ": [" << got[r].title << "] [" << got[r].link
                          << "], the reference has [" << expected[r].title << "] [" << expected[r].link
                          << "]";
            return false;
        }
    }
    return true;
}

std::string block(std::string_view title, std::string_view link) {
    return "<a sogou_preview_title=\"" + std::string(title) + "\" sogou_preview_link=\"" + std::string(link) +
           "\">x</a>\n";
}

// Characters GBK drops without a trace: the reader must not take the fast way over them.
const char32_t kDropped[] = {0x00AD, 0x200B, 0x200D, 0x202E, 0x2060, 0xFEFF, 0xFE0F, 0x180E};

TEST(PageDifferential, FuzzCorpusAndHostilePagesGiveTheReferenceRows) {
    std::vector<std::pair<std::string, std::string>> pages;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(TOLVANI_FUZZ_CORPUS)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        pages.emplace_back(entry.path().string(),
                           std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    ASSERT_GT(pages.size(), 10u);
    const std::string kept = block("kept", "http://h/kept");
    const std::string hostile[] = {
        block("ab\ncd", "http://h/1") +
            "<a sogou_preview_title=\"t2\"\nsogou_preview_link=\"http://h/2\">\n" +
            block("t3", "http://h/\n3") + block("t\r4", "http://h/4") + block("t5", "http://h/\r\n5") + kept,
        "\xFF\xFE<html>\xC3<a \xE4\xB8 " +
            block("a\xFF"
                  "b\xC3(c\xE4\xB8x\xED\xA0\x80y\xC0\xAFz",
                  "http://h/\xFF\xFE") +
            block("end\xE4", "http://h/\xF0\x9F") +
            "<a sogou_prev\xFFiew_title=\"lost\" sogou_preview_link=\"x\">" + kept + "\xF8\x88\x80\x80\x80",
        block("abc" + utf8_to_gbk("分享") + "def", "http://h/" + utf8_to_gbk("网")) + kept,
        kept + std::string(1, '\0') + block("after", "http://h/after"),
        kept + "<a sogou_preview_title=\"never closed\" sogou_preview_link=\"http://h/",
        block("<!--red_beg--><em>分享</em><!--red_end-->",
              "https://pan.baidu.com/share/link?shareid=123&amp;uk=456") +
            block("x", "http://pan.baidu.com/s/1?uk=7&amp;shareid=8"),
        // A dropped character between the attributes: only the GBK page holds this row.
        "<a sogou_preview_title=\"t\"" + utf8_of(0x200B) + " sogou_preview_link=\"l\">",
        "<a sogou_preview_title=\"t\" sogou" + utf8_of(0xFEFF) + "_preview_link=\"l\">" + kept,
        // Case variants of ASCII letters outside GBK: the GBK page has "?" there.
        "<a sogou_preview_title=\"t\" sogou_preview_lin" + utf8_of(0x212A) + "=\"l\">" + kept,
        "<a " + utf8_of(0x017F) + "ogou_preview_title=\"t\" sogou_preview_link=\"l\">" + kept,
        // Characters beyond the BMP and outside GBK in the rows themselves.
        block(utf8_of(0x1F600) + "t" + utf8_of(0x4DB5) + utf8_of(0x0E01), "http://h/" + utf8_of(0x10FFFF)) +
            kept,
        std::string(200'000, 'a') + block(std::string(100'000, 'b'), "http://h/" + std::string(50'000, 'c')),
    };
    for (std::size_t k = 0; k < std::size(hostile); ++k)
        pages.emplace_back("hostile " + std::to_string(k), hostile[k]);

    ResultPageReader reader;  // kept from page to page, as a worker keeps it
    for (const auto& [name, page] : pages) same_rows(reader, page, name);
    // The dropped character really changes the rows, so the reader had to notice it.
    EXPECT_EQ(read_whole_page_in_gbk(hostile[6]).size(), 1u);
    EXPECT_FALSE(reader.read_as_received(hostile[6]).has_value());
}

// Pages put together from the pieces that matter to the pattern and the cleaning, and
// from every kind of character and byte that could tell the two ways apart.
class PageGenerator {
  public:
    explicit PageGenerator(std::uint32_t seed) : random_(seed) {}

    std::string page(bool with_dropped) {
        std::string out;
        const int pieces = pick(0, 400);
        for (int k = 0; k < pieces; ++k) out += piece(with_dropped);
        return out;
    }

  private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    static constexpr const char* kMarkup[] = {
        "sogou_preview_title=\"",
        "\" sogou_preview_link=\"",
        "SOGOU_PREVIEW_TITLE=\"",
        "\" Sogou_Preview_Link=\"",
        "\"",
        " ",
        "<a ",
        "\">x</a>\n",
        "<em>",
        "</EM>",
        "<!--red_beg-->",
        "<!--RED_END-->",
        "&amp;",
        "amp;",
        "uk=",
        "shareid=",
        "http://pan.baidu.com/share/link?",
        "?",
        ".",
        "*",
        "sogou_preview_",
    };

    std::string piece(bool with_dropped) {
        switch (pick(0, 13)) {
            case 0:
            case 1:
            case 2:
                return kMarkup[pick(0, static_cast<int>(std::size(kMarkup)) - 1)];
            case 3:
                return std::to_string(pick(0, 99999));
            case 4:  // common Chinese and full-width punctuation
                return utf8_of(static_cast<char32_t>(pick(0x4E00, 0x9FA5))) + utf8_of(U'，') + utf8_of(U'。');
            case 5: {  // any BMP character other than the surrogates and those GBK drops
                char32_t c = static_cast<char32_t>(pick(0x80, 0xFFFD));
                if (c >= 0xD800 && c <= 0xDFFF) c = 0x3000;
                if (utf8_to_gbk(utf8_of(c)).empty()) c = 0x3001;
                return utf8_of(c);
            }
            case 6:  // beyond the BMP
                return utf8_of(static_cast<char32_t>(pick(0x10000, 0x10FFFF)));
            case 7: {  // characters close to the pattern: case variants, look-alikes, "?"
                static const char32_t kNear[] = {0x017F, 0x212A, 0x0130, 0x0131, 0xFF53, 0x0455, 0xFFFD, '?'};
                return utf8_of(kNear[pick(0, static_cast<int>(std::size(kNear)) - 1)]);
            }
            case 8: {  // invalid UTF-8: stray bytes, truncated and overlong sequences, surrogates
                static const char* const kInvalid[] = {
                    "\x80",     "\xBF",         "\xC0\xAF", "\xC3",
                    "\xE4\xB8", "\xED\xA0\x80", "\xF0\x9F", "\xF8\x88\x80\x80\x80",
                    "\xFE",     "\xFF",         "\xE2\x84", "\xEF\xBB."};  // never "\xEF\xBB\xBF"
                return kInvalid[pick(0, static_cast<int>(std::size(kInvalid)) - 1)];
            }
            case 9:  // line breaks inside blocks
                return pick(0, 2) == 0 ? "\r" : pick(0, 1) == 0 ? "\n" : "\r\n";
            case 10:  // a zero byte now and then: the page ends there
                return pick(0, 20) == 0 ? std::string(1, '\0') : std::string("t");
            case 11:  // GBK bytes on a UTF-8 page
                return utf8_to_gbk("分享网盘");
            case 12: {  // a dropped character, alone or inside the pattern's words
                if (!with_dropped) return "x";
                const std::string dropped =
                    utf8_of(kDropped[pick(0, static_cast<int>(std::size(kDropped)) - 1)]);
                if (pick(0, 1) == 0) return dropped;
                std::string markup = kMarkup[pick(0, 3)];
                return markup.insert(static_cast<std::size_t>(pick(0, static_cast<int>(markup.size()))),
                                     dropped);
            }
            default:
                if (pick(0, 1) == 0) return share_block(with_dropped);
                return block(
                    "<em>" + std::to_string(pick(0, 9)) + "</em>" + utf8_of(U'盘'),
                    "http://h/" + std::to_string(pick(0, 9)) + "?a&amp;uk=" + std::to_string(pick(0, 9)));
        }
    }

    // A block whose link is a share link, its numbers broken up by any other piece.
    std::string share_block(bool with_dropped) {
        const auto number = [&] {
            std::string digits = std::to_string(pick(0, 999));
            if (pick(0, 2) == 0) digits += piece(with_dropped) + std::to_string(pick(0, 99));
            return digits;
        };
        static const char* const kShare[] = {"shareid=", "SHAREID=", "ShareId="};
        static const char* const kUser[] = {"uk=", "UK=", "Uk="};
        std::string link = "http://pan.baidu.com/share/link?";
        link += kShare[pick(0, 2)] + number();
        link += pick(0, 1) == 0 ? "&amp;" : piece(with_dropped);
        link += kUser[pick(0, 2)] + number();
        return block("t" + std::to_string(pick(0, 9)), link);
    }

    std::mt19937 random_;
};

TEST(PageDifferential, GeneratedPagesGiveTheReferenceRows) {
    PageGenerator generator(20261212);
    ResultPageReader reader;
    int fast = 0;
    int rows = 0;
    int rewritten = 0;  // share links in their canonical form
    for (int n = 0; n < 3000; ++n) {
        const bool with_dropped = n % 4 == 3;
        const std::string page = generator.page(with_dropped);
        const std::string name = "generated page " + std::to_string(n);
        if (!same_rows(reader, page, name)) break;
        const std::optional<std::vector<FoundResult>> as_received = reader.read_as_received(page);
        for (const FoundResult& row : read_whole_page_in_gbk(page)) {
            ++rows;
            rewritten += row.link.find("/share/link?uk=") != Text::npos ? 1 : 0;
        }
        // Without a dropped character nothing stops the fast way.
        if (!with_dropped) {
            ASSERT_TRUE(as_received.has_value()) << name;
            ++fast;
        }
    }
    EXPECT_GT(fast, 2000);
    EXPECT_GT(rows, 3000);  // the pages do hold rows, not only noise
    EXPECT_GT(rewritten, 300);
}

// The conversion the reader applies to what it keeps: the direct UTF-8 to GBK way against
// the way through UTF-16, on every BMP character and on generated texts.
TEST(PageDifferential, Utf8ToGbkMatchesTheWayThroughUtf16) {
    const auto through_utf16 = [](std::string_view text) {
        return wide_to_multibyte(multibyte_to_wide(text, CodePage::Utf8), CodePage::Gbk);
    };
    for (char32_t c = 0; c < 0x110000; c += c < 0x10000 ? 1 : 0x1001) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const std::string text = "a" + utf8_of(c) + "b";
        ASSERT_EQ(utf8_to_gbk(text), through_utf16(text)) << static_cast<std::uint32_t>(c);
    }
    PageGenerator generator(7);
    for (int n = 0; n < 500; ++n) {
        const std::string text = generator.page(n % 2 == 0);
        ASSERT_EQ(utf8_to_gbk(text), through_utf16(text)) << n;
    }
}

// What the command line prints: the direct GBK to UTF-8 way against the way through ICU's
// UTF-8 converter, on every GBK code and on random bytes.
TEST(PageDifferential, GbkToUtf8MatchesTheWayThroughIcu) {
    const auto through_icu = [](std::string_view text) {
        return wide_to_multibyte(multibyte_to_wide(text, CodePage::Gbk), CodePage::Utf8);
    };
    std::string every_code;
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (int trail = 0x00; trail <= 0xFF; ++trail) {
            const std::string code{static_cast<char>(lead), static_cast<char>(trail), 'a'};
            ASSERT_EQ(gbk_to_utf8(code), through_icu(code)) << lead << " " << trail;
            every_code += code;
        }
    }
    EXPECT_EQ(gbk_to_utf8(every_code), through_icu(every_code));
    std::mt19937 random(11);
    for (int n = 0; n < 2000; ++n) {
        std::string bytes(static_cast<std::size_t>(random() % 64), '\0');
        for (char& b : bytes) b = static_cast<char>(random());
        ASSERT_EQ(gbk_to_utf8(bytes), through_icu(bytes)) << n;
    }
}

// The structure check on every BMP character between two ASCII letters, against the GBK
// round trip itself.
TEST(PageDifferential, StructureCheckAgreesWithTheRoundTrip) {
    int dropped = 0;
    for (char32_t c = 0x80; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        // At every position in a block of 16 or 32 bytes, across two of them and after them.
        const std::size_t before = c % 71;
        const std::string text =
            std::string(before, 'a') + utf8_of(c) + std::string(c % 3 == 0 ? 1 : 40, 'b');
        const std::u16string back = multibyte_to_wide(utf8_to_gbk(text), CodePage::Gbk);
        const std::u16string expected_around =
            std::u16string(before, u'a') + u'?' + std::u16string(c % 3 == 0 ? 1 : 40, u'b');
        const char16_t kept = back.size() == expected_around.size() ? back[before] : 0;
        std::u16string around = back;
        if (kept != 0) around[before] = u'?';
        const bool opaque =
            around == expected_around && (kept == u'?' || (kept >= 0x80 && kept != 0x017F && kept != 0x212A &&
                                                           kept != 0x0130 && kept != 0x0131));
        ASSERT_EQ(gbk_keeps_ascii_structure(text), opaque) << static_cast<std::uint32_t>(c);
        dropped += opaque ? 0 : 1;
    }
    for (char32_t d : kDropped) EXPECT_FALSE(gbk_keeps_ascii_structure("x" + utf8_of(d)));
    EXPECT_GT(dropped, 0);
}

// A character GBK drops is found wherever it stands in a long text, among punctuation that
// starts with the same bytes (the block scan's sets are looked up nibble by nibble, so these
// come closest to slipping through) and among its own neighbours.
TEST(PageDifferential, StructureCheckFindsADroppedCharacterAtEveryPlace) {
    const std::string punctuation = utf8_of(0x2026) + utf8_of(0x201C) + "a" + utf8_of(0xFF0C) +
                                    utf8_of(0x3002) + utf8_of(0xFEFE) + utf8_of(0x00B7) + utf8_of(0x2014);
    std::string filler;
    while (filler.size() < 80) filler += punctuation;
    ASSERT_TRUE(gbk_keeps_ascii_structure(filler + filler));
    int checked = 0;
    const auto character = [](char32_t c) { return (c >= 0xD800 && c <= 0xDFFF) || c > 0xFFFF ? 0xFFFD : c; };
    for (char32_t c = 0x80; c < 0x10000; ++c) {
        if ((c >= 0xD800 && c <= 0xDFFF) || gbk_keeps_ascii_structure("x" + utf8_of(c))) continue;
        const std::string neighbours = utf8_of(character(c - 1)) + "b" + utf8_of(character(c + 1));
        for (std::size_t at = 0; at <= 70; ++at) {
            const std::string before = (neighbours + filler).substr(0, at);
            // The text cut before a character's end is ill-formed there, which is safe.
            const std::string text = before + utf8_of(c) + neighbours + filler;
            ASSERT_FALSE(gbk_keeps_ascii_structure(text)) << static_cast<std::uint32_t>(c) << " at " << at;
            ++checked;
        }
    }
    EXPECT_GT(checked, 60 * 71);
}

}  // namespace
}  // namespace tolvani
