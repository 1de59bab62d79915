// Telling links apart, and what a row keeps of each time it was found.
#include <gtest/gtest.h>

#include "results/finds.h"
#include "results/link_key.h"
#include "tests/support/gbk_literal.h"

namespace tolvani {
namespace {

using test::G;

// Scheme, host case, a trailing slash, a fragment and a missing scheme all give the same key. Path
// case, an added character, a query or another host give a different one.
TEST(LinkKey, IgnoresSchemeHostCaseTrailingSlashAndFragment) {
    const std::string key = link_key("http://pan.baidu.com/s/1abc");
    for (const char* same :
         {"https://pan.baidu.com/s/1abc", "http://PAN.Baidu.COM/s/1abc", "http://pan.baidu.com/s/1abc/",
          "https://pan.baidu.com/s/1abc#comments", "pan.baidu.com/s/1abc"})
        EXPECT_EQ(link_key(same), key) << same;
    for (const char* other : {"http://pan.baidu.com/s/1ABC", "http://pan.baidu.com/s/1abcd",
                              "http://pan.baidu.com/s/1abc?x=1", "http://www.baidu.com/s/1abc"})
        EXPECT_NE(link_key(other), key) << other;
    // The slash before a query is a path's end as well; the query itself is kept as it is.
    EXPECT_EQ(link_key("http://h/share/link/?uk=1&shareid=2"),
              link_key("https://h/share/link?uk=1&shareid=2"));
    // Query text is compared as written, case included.
    EXPECT_NE(link_key("http://h/p?a=1"), link_key("http://h/p?A=1"));
}

// Each find is a source, a page and a code. times counts finds, sources lists each source once in
// first-seen order, code keeps the first non-empty code (ab12, not the later zzzz), and places
// adds one entry per find.
TEST(RecordFind, CountsFindsListsEachSourceOnceAndKeepsTheFirstCode) {
    ResultRow row;
    record_find(row, {G("百度网盘"), 1, ""});
    EXPECT_EQ(row.times, "1");
    EXPECT_EQ(row.sources, G("百度网盘"));
    EXPECT_EQ(row.code, "");
    record_find(row, {G("百度网盘"), 3, "ab12"});
    record_find(row, {G("华为网盘"), 1, "zzzz"});
    EXPECT_EQ(row.times, "3");
    EXPECT_EQ(row.sources, G("百度网盘、华为网盘"));
    EXPECT_EQ(row.code, "ab12");
    EXPECT_EQ(row.places, G("百度网盘 第1页、百度网盘 第3页、华为网盘 第1页"));
    EXPECT_EQ(finds_tooltip(row.times, row.places),
              "找到 3 次：百度网盘 第1页、百度网盘 第3页、华为网盘 第1页");
    // has_source matches whole entries only, and 华为 is just part of 华为网盘.
    EXPECT_TRUE(has_source(row.sources, G("华为网盘")));
    EXPECT_FALSE(has_source(row.sources, G("华为")));
}

TEST(RecordFind, ThePlacesNoteStopsGrowingButTheCountDoesNot) {
    ResultRow row;
    for (int page = 1; page <= 1000; ++page) record_find(row, {"site.example", page, ""});
    EXPECT_EQ(row.times, "1000");
    EXPECT_EQ(row.sources, "site.example");
    // places is stored as GBK. Once converted to UTF-8, the ellipsis takes three bytes, which is
    // why the last check reads the final three.
    const std::string places = gbk_to_utf8(row.places);
    EXPECT_NE(places.find("第30页"), std::string::npos);
    // The note lists pages up to 30 and then ends with the ellipsis, while times still reaches
    // 1000.
    EXPECT_EQ(places.find("第31页"), std::string::npos);
    EXPECT_EQ(places.substr(places.size() - 3), "…");
}

}  // namespace
}  // namespace tolvani
