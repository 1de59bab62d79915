// "全部验证" over hostile result pages from a local server: pages of 10 MB, titles of
// 100 KB, titles broken across lines, invalid UTF-8, GBK bytes where UTF-8 was declared,
// the marker in the body only, a verification page, a zero byte. Each row gets the
// defined mark and the check goes on to the next.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/linkcheck/linkcheck_fixture.h"

namespace tolvani::test {
namespace {

using HostilePagesTest = LinkCheckTest;

TEST_F(HostilePagesTest, EveryRowGetsTheDefinedMark) {
    constexpr std::size_t kTenMegabytes = 10u * 1000 * 1000;
    std::string head_filler;
    while (head_filler.size() < kTenMegabytes)
        head_filler += "<meta name=\"k\" content=\"" + std::string(200, 'z') + "\">\n";
    std::string body_filler;
    while (body_filler.size() < kTenMegabytes)
        body_filler += "<p>链接不存在 " + std::string(200, 'y') + "</p>\n";
    std::string long_title;
    while (long_title.size() < 100 * 1024) long_title += "分享 ";

    struct Case {
        const char* path;
        std::string page;
        const char* state;
    };
    const Case cases[] = {
        // The first row is also the probe's page: its charset stands 10 MB before its title.
        {"/huge-head",
         "<html><head><meta charset=\"utf-8\">" + head_filler + "<title>百度网盘 链接不存在</title></head>",
         "2"},
        {"/huge-body", "<meta charset=\"utf-8\"><title>请输入提取码</title><body>" + body_filler + "</body>",
         "1"},
        {"/long-title", "<title>" + long_title + "链接不存在</title>", "2"},
        {"/long-title-alive", "<title>" + long_title + "</title>", "1"},
        // Only spaces are removed: line breaks around the marker keep it whole, inside it
        // they break it.
        {"/lines-around", "<title>\n百度网盘\r\n链接不存在\n</title>", "2"},
        {"/line-inside", "<title>链接\n不存在</title>", "1"},
        // Invalid UTF-8 reads as "?", and the marker between survives.
        {"/invalid", "\xFF<meta charset=utf-8>\xC3<title>\xE4\xB8链接不存在\xFF</title>\xF0\x9F", "2"},
        // The marker is looked for in the other code page too.
        {"/gbk-declared-utf8", "<meta charset=\"utf-8\"><title>" + G("链接不存在") + "</title>", "2"},
        {"/body-only", "<title>分享</title><body>链接不存在</body>", "1"},
        {"/verification",
         "<html><head><title>搜狗搜索</title></"
         "head><body><p>用户您好，我们的系统检测到您网络中存在异常访问请求。</p>"
         "<form action=\"/antispider/thank.php\"><input name=\"c\" "
         "placeholder=\"请输入验证码\"></form></body></html>",
         "1"},
        // The page is read as text, which ends at its first zero byte.
        {"/zero", "<meta charset=utf-8>" + std::string(1, '\0') + "<title>链接不存在</title>", "1"},
    };
    std::vector<Text> expected;
    for (const Case& c : cases) {
        add_row(ControlId::FullResultList, server.add(c.path, c.page));
        expected.push_back(c.state);
    }

    check_all_links_now(app);
    EXPECT_EQ(column(ControlId::FullResultList, ResultColumn::LinkState), expected);
    EXPECT_TRUE(app.link_pages_utf8());
    EXPECT_TRUE(desktop.messages().empty());
    EXPECT_EQ(server.requests().size(), std::size(cases));  // every row once, the probe's page the first's
}

}  // namespace
}  // namespace tolvani::test
