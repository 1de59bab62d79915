// Judging a link by its page's title, in the code page the probe decided.
#include <gtest/gtest.h>

#include <memory>

#include "base/url_decode.h"
#include "linkcheck/link_state.h"
#include "tests/linkcheck/linkcheck_fixture.h"

namespace tolvani::test {
namespace {

struct TitleCase {
    const char* name;
    const char* body;  // UTF-8 here; served in UTF-8 and in GBK
    const char* state;
};

const TitleCase kTitleCases[] = {
    {"gone", "<html><head><title>链接不存在</title></head></html>", "2"},
    {"gone after other words", "<title>百度网盘-链接不存在</title>", "2"},
    {"gone with spaces between", "<title>链 接 不 存  在</title>", "2"},
    {"gone with a full-width space", "<title>链接　不存在</title>", "2"},
    {"capital tags", "<HTML><TITLE>链接不存在</TITLE></HTML>", "2"},
    {"mixed-case tags", "<Title>分享 链接不存在</tITLE>", "2"},
    {"spaced tags", "< title >链接不存在</ title >", "2"},
    {"lone percent in the title", "<title>100%-链接不存在</title>", "2"},
    {"other title", "<title>百度网盘 请输入提取码</title>", "1"},
    {"marker outside the title", "<title>分享</title><body>链接不存在</body>", "1"},
    {"no title", "<html><body>链接不存在</body></html>", "1"},
    {"unclosed title", "<title>链接不存在", "1"},
    {"empty page", "", "1"},
};

class LinkStateTest : public LinkCheckTest {
  protected:
    Text state_of(std::string_view body, bool gbk_page, int flag) {
        app.set_link_pages_utf8(flag == 1);
        return state_at(server.add("/page", page_bytes(body, gbk_page)));
    }
    // The cell text a check of url writes, in the code page the last probe decided.
    Text state_at(std::string_view url) {
        const PageEncoding encoding = app.link_pages_utf8() ? PageEncoding::Utf8 : PageEncoding::Gbk;
        return Text(link_state_text(link_state(url, encoding).state));
    }
};

TEST_F(LinkStateTest, TitleDecidesInTheMatchingCodePage) {
    for (const TitleCase& c : kTitleCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(state_of(c.body, false, 1), c.state) << "UTF-8 page";
        EXPECT_EQ(state_of(c.body, true, 0), c.state) << "GBK page";
    }
}

// Whatever the probe decided, a dead page is found in either code page.
TEST_F(LinkStateTest, DeadPageInTheOtherCodePageIsFound) {
    const char* gone = "<title>链接不存在</title>";
    EXPECT_EQ(state_of(gone, false, 0), "2");
    EXPECT_EQ(state_of(gone, true, 1), "2");
    EXPECT_EQ(state_of("<title>分享</title>", true, 1), "1");
}

TEST_F(LinkStateTest, PercentEscapesAreDecodedBeforeTheTitleIsRead) {
    auto escaped = [](std::string_view bytes) {
        std::string out;
        for (unsigned char c : bytes) out += "%" + to_hex_text(c);
        return out;
    };
    const std::string marker = "链接不存在";
    EXPECT_EQ(state_of("<title>" + escaped(marker) + "</title>", false, 1), "2");
    EXPECT_EQ(state_of("<title>" + escaped(G(marker)) + "</title>", false, 0), "2");
}

// A link that gives no page is never reported as existing; each says why.
TEST_F(LinkStateTest, LinksWithoutAPageAreNotMarkedExisting) {
    const auto verdict = [](std::string_view url) { return link_state(url, PageEncoding::Gbk); };
    const LinkVerdict empty = verdict("  ");
    EXPECT_EQ(empty.state, LinkState::Unknown);
    EXPECT_EQ(reason_code(empty), "empty");
    EXPECT_EQ(reason_text(empty), G("空链接"));

    const LinkVerdict missing = verdict(server.url("/missing"));
    EXPECT_EQ(missing.state, LinkState::Gone);
    EXPECT_EQ(reason_code(missing), "http-404");
    EXPECT_EQ(missing.http_status, 404);
    EXPECT_EQ(server.requests(), std::vector<std::string>{"/missing"});  // the empty link fetches nothing

    auto stopped = std::make_unique<PageServer>();
    const std::string unreachable = stopped->url("/x");
    stopped.reset();
    const LinkVerdict refused = verdict(unreachable);
    EXPECT_EQ(refused.state, LinkState::Unknown);
    EXPECT_EQ(reason_code(refused), "connect");
    EXPECT_EQ(reason_text(refused), G("无法连接"));
    EXPECT_EQ(refused.http_status, 0);

    const LinkVerdict malformed = verdict("http://:8/x");  // no host: nothing is looked up
    EXPECT_EQ(malformed.state, LinkState::Unknown);
    EXPECT_EQ(reason_code(malformed), "bad-url");
}

// Each way a transfer can fail keeps its own reason, in the window and on the command
// line: a failed name lookup is not a refused connection, nor a time-out a broken one.
TEST(LinkVerdictReasons, EachTransferFailureKeepsItsReason) {
    struct Case {
        TransferError error;
        const char* code;
        const char* text;  // UTF-8
    };
    const Case cases[] = {
        {TransferError::NameNotFound, "dns", "找不到域名"},
        {TransferError::ConnectFailed, "connect", "无法连接"},
        {TransferError::ConnectionLost, "reset", "连接中断"},
        {TransferError::Tls, "tls", "证书无效"},
        {TransferError::BadUrl, "bad-url", "链接无法解析"},
        {TransferError::BadAddress, "malformed", "链接格式无效"},
        {TransferError::TooLarge, "failed", "无法获取页面"},
        {TransferError::TimedOut, "timeout", "超时"},
        {TransferError::Other, "failed", "无法获取页面"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        FetchedLink fetched;
        fetched.outcome.transfer_failed = true;
        fetched.outcome.error = c.error;
        const LinkVerdict verdict = judge_link(fetched, PageEncoding::Gbk);
        EXPECT_EQ(verdict.state, LinkState::Unknown);
        EXPECT_EQ(reason_code(verdict), c.code);
        EXPECT_EQ(reason_text(verdict), G(c.text));
    }
}

TEST(UrlDecodeTest, DecodesEscapesAndKeepsStrayPercents) {
    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& c : {Case{"a%41b", "aAb"}, Case{"%4a%4A", "JJ"}, Case{"a+b", "a+b"},
                          Case{"1%zz2", "1%zz2"}, Case{"%%41", "%A"}, Case{"%4g", "%4g"}, Case{"ab%4", "ab"},
                          Case{"ab%", "ab"}, Case{"%41%", "A"}, Case{"a%00b", "a"}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(url_decode(c.in, false), c.out);
    }
    EXPECT_EQ(url_decode("%E9%93%BE", true), G("链"));
}

}  // namespace
}  // namespace tolvani::test
