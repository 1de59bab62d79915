// The link check's reading of a page, proven equal to the straightforward way: the whole
// page URL-decoded (and converted from UTF-8 for that reading), stripped of spaces, its
// title cut out and searched, in one code page and then the other.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/files.h"
#include "base/text.h"
#include "base/text_extract.h"
#include "base/url_decode.h"
#include "linkcheck/link_state.h"
#include "tests/support/gbk_literal.h"
#include "tests/support/utf8_of.h"

namespace tolvani {
namespace {

using test::G;
using test::utf8_of;

bool straightforward_reading(std::string_view page, bool from_utf8) {
    const Text text = remove_spaces(url_decode(bytes_to_text(page), from_utf8));
    const Text title = text_between(text, "<title>", "</title>", std::nullopt, Case::Insensitive);
    return find_text(title, G("链接不存在")) > 0;
}

bool straightforward(std::string_view page, PageEncoding encoding) {
    const bool utf8_first = encoding == PageEncoding::Utf8;
    return straightforward_reading(page, utf8_first) || straightforward_reading(page, !utf8_first);
}

std::string percent_encoded(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : bytes) {
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

void expect_same_reading(const std::string& page, const std::string& name) {
    for (PageEncoding encoding : {PageEncoding::Gbk, PageEncoding::Utf8}) {
        const bool expected = straightforward(page, encoding);
        ASSERT_EQ(page_says_gone(page, encoding), expected)
            << name << (encoding == PageEncoding::Utf8 ? " (UTF-8 first)" : " (GBK first)") << ": "
            << percent_encoded(page.substr(0, 400));
    }
}

TEST(PageSaysGone, SameAsTheStraightforwardReadingOnWrittenPages) {
    const std::string marker_utf8 = "链接不存在";
    const std::string marker_gbk = G("链接不存在");
    const std::vector<std::string> pages = {
        "",
        "<title>" + marker_utf8 + "</title>",
        "<title>" + marker_gbk + "</title>",
        "<TITLE>百度网盘 " + marker_utf8 + "</Title>",
        "<title>链 接 不　存在</title>",                                    // spaces, a full-width one
        "<title>" + G("链 接") + "\xA1\xA1" + G("不存在") + "</title>",     // GBK full-width space
        "<title>" + percent_encoded(marker_utf8) + "</title>",              // URL-encoded UTF-8
        "<title>" + percent_encoded(marker_gbk) + "</title>",               // URL-encoded GBK
        "%3Ctitle%3E" + marker_utf8 + "%3C/title%3E",                       // the tags encoded too
        "< t i t l e >" + marker_utf8 + "< / t i t l e >",                  // tags only after the spaces go
        "<title>" + marker_utf8 + "</title>" + std::string(1, '\0') + "x",  // a zero byte after
        std::string("<title>\0", 8) + marker_utf8 + "</title>",             // a zero byte before
        "<title>" + marker_utf8 + "%00</title>",                            // a decoded zero byte
        "<title>" + marker_utf8 + "%",                                      // a cut-off escape
        "<title>" + marker_utf8,                                            // no closing tag
        marker_utf8 + "<title></title>",                                    // marker outside the title
        "<title>\x81" + marker_gbk + "</title>",                            // shifted by a lead byte
        "<title>\xC1" + marker_gbk.substr(1) + "</title>",                  // half characters
        "<title>\xE9\x93" + marker_utf8.substr(3) + "</title>",             // a broken first character
        "<title>" + marker_utf8.substr(0, 3) + "</title>",                  // the first character alone
        "<title>请输入提取码</title>",
        "<title>a</title><title>" + marker_utf8 + "</title>",               // only the first title counts
        "</title><title>" + marker_utf8 + "</title>",                       // a closing tag first
        "<title>x</ti tle>" + marker_utf8 + "</title>",                     // the first closing tag broken
        "<ti tle>" + marker_utf8 + "</title>",                              // the opening tag broken
        "<title>" + marker_gbk + "\x81</title>" + marker_gbk + "</title>",  // a lead byte before the tag
        "<title>" + marker_utf8.substr(0, 8) + "</title>" + marker_utf8.substr(8) + "</title>",
        "<meta charset=\"utf-8\"><title>分享文件 %E6%96%87</title>",
    };
    for (std::size_t i = 0; i < pages.size(); ++i) expect_same_reading(pages[i], "page " + std::to_string(i));
}

TEST(PageSaysGone, SameAsTheStraightforwardReadingOnGeneratedPages) {
    const std::string marker_utf8 = "链接不存在";
    const std::string marker_gbk = G("链接不存在");
    // Pieces that matter to the reading, put together at random with random bytes.
    const std::vector<std::string> pieces = {"<title>",
                                             "</title>",
                                             "<TITLE>",
                                             "</Title>",
                                             "%3Ctitle%3E",
                                             "%3C%2Ftitle%3E",
                                             marker_utf8,
                                             marker_gbk,
                                             percent_encoded(marker_utf8),
                                             percent_encoded(marker_gbk),
                                             marker_utf8.substr(0, 3),
                                             marker_utf8.substr(3),
                                             marker_gbk.substr(0, 2),
                                             marker_gbk.substr(2),
                                             marker_gbk.substr(1),
                                             " ",
                                             "　",
                                             "\xA1\xA1",
                                             "%",
                                             "%2",
                                             "%20",
                                             "%00",
                                             std::string(1, '\0'),
                                             "\r\n",
                                             "\xFF",
                                             "\x80",
                                             "\xE9\x93",
                                             "\xC1",
                                             "百度网盘",
                                             "分享文件",
                                             "\xF0\x9F\x98\x80",
                                             "\xED\xA0\x80"};
    std::mt19937 random(20261212);
    for (int n = 0; n < 20000; ++n) {
        std::string page;
        const int count = static_cast<int>(random() % 12);
        for (int k = 0; k < count; ++k) {
            if (random() % 4 == 0) {
                for (int b = static_cast<int>(random() % 6); b > 0; --b)
                    page += static_cast<char>(random() % 256);
            } else {
                page += pieces[random() % pieces.size()];
            }
        }
        expect_same_reading(page, "generated page " + std::to_string(n));
    }
}

TEST(PageSaysGone, SameAsTheStraightforwardReadingOnTheFuzzCorpus) {
    int read = 0;
    for (const char* folder : {"fuzz_result_page", "fuzz_text", "fuzz_codepage", "fuzz_text_helpers"}) {
        const std::filesystem::path dir =
            std::filesystem::path(TOLVANI_SOURCE_DIR) / "fuzz" / "corpus" / folder;
        if (!std::filesystem::is_directory(dir)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            expect_same_reading(read_file(entry.path()), entry.path().string());
            ++read;
        }
    }
    EXPECT_GT(read, 0);
}

// What the quick answer rests on: in the UTF-8 reading only 链 itself converts to the
// marker's first character, and every conversion comes out in whole characters, so no
// two neighbours can make it up between them. Checked over every character there is.
// Converts the pieces in one go, each between line feeds (a line feed is never part of a
// GBK character), and checks what each became.
void expect_only_its_own_character(const std::vector<std::string>& pieces, const std::vector<bool>& is_marker,
                                   const std::string& what) {
    std::string all;
    for (const std::string& piece : pieces) all += piece + "\n";
    const std::string converted = utf8_to_gbk(all);
    std::size_t start = 0;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        const std::size_t end = converted.find('\n', start);
        ASSERT_NE(end, std::string::npos) << what;
        const std::string_view out(converted.data() + start, end - start);
        bool marker = false;
        for (std::size_t i = 0; i < out.size();) {
            const auto c = static_cast<unsigned char>(out[i]);
            if (c < 0x81 || c == 0xFF) {
                ++i;
                continue;
            }
            ASSERT_LT(i + 1, out.size()) << what << " " << percent_encoded(pieces[k]) << ": half a character";
            marker = marker || (c == 0xC1 && static_cast<unsigned char>(out[i + 1]) == 0xB4);
            i += 2;
        }
        EXPECT_EQ(marker, is_marker[k]) << what << " " << percent_encoded(pieces[k]);
        start = end + 1;
    }
}

TEST(PageSaysGone, OnlyItsOwnCharacterConvertsToTheMarkersFirstCharacter) {
    std::vector<std::string> pieces;
    std::vector<bool> is_marker;
    for (char32_t c = 1; c <= 0x10FFFF; ++c) {
        if ((c >= 0xD800 && c <= 0xDFFF) || c == '\n') continue;
        pieces.push_back(utf8_of(c));
        is_marker.push_back(c == U'链');
        // Converted in blocks: a page of unmappable characters converts slowly.
        if (pieces.size() == 2048 || c == 0x10FFFF) {
            expect_only_its_own_character(pieces, is_marker, "characters up to U+" + std::to_string(c));
            pieces.clear();
            is_marker.clear();
        }
    }
    // Broken sequences: lone continuation bytes, cut-off and overlong forms (F0 89 93 BE is
    // 链 written in four bytes, which no decoder may take for it), surrogates.
    pieces = {"\x80",     "\xBF",         "\xC0\x80",         "\xC1\xB4",         "\xE9",
              "\xE9\x93", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF0\x89\x93\xBE", "\xE0\x89\x93",
              "\xFE",     "\xFF"};
    expect_only_its_own_character(pieces, std::vector<bool>(pieces.size(), false), "broken sequences");
}

}  // namespace
}  // namespace tolvani
