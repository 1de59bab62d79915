// The search worker against hostile result pages from a local stand-in engine: huge pages,
// huge titles, attributes broken across lines, bytes that are not the declared UTF-8, and
// the engine's verification page in place of results.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/app.h"
#include "search/search_command.h"
#include "search/search_notice.h"
#include "search/search_worker.h"
#include "settings/service_table.h"
#include "tests/support/gbk_literal.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/search_host.h"
#include "tools/standin/standin_engine.h"

namespace tolvani {
namespace {

using test::G;

std::string block(std::string_view title, std::string_view link) {
    return "<a sogou_preview_title=\"" + std::string(title) + "\" sogou_preview_link=\"" + std::string(link) +
           "\">x</a>\n";
}

std::string html(std::string_view body) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>abc - "
           "搜狗搜索</title></head>\n<body>\n" +
           std::string(body) + "</body></html>\n";
}

// Every page is served whole for the keyword it is stored under; page 1 only.
class HostilePagesTest : public ::testing::Test {
  protected:
    static standin::Config engine_config(const std::map<std::string, std::string>* pages) {
        standin::Config config;
        config.override_page = [pages](const standin::Query& q) -> std::optional<std::string> {
            const auto it = pages->find(q.keyword);
            if (it == pages->end()) return std::string();
            return it->second;
        };
        return config;
    }

    void SetUp() override {
        const int port = engine_.start();
        ASSERT_GT(port, 0);
        host_.emplace(port);
        app_.fill_service_table();
    }

    // Searches one page of the page stored under keyword; gives the (title, link) rows.
    std::vector<std::pair<Text, Text>> search(const std::string& keyword) {
        app_.ui().delete_all_rows(ControlId::FullResultList);
        app_.ui().set_text(ControlId::KeywordBox, keyword);
        app_.ui().set_text(ControlId::PageCountBox, "1");
        search_in_window(app_, service_target(3));
        std::vector<std::pair<Text, Text>> rows;
        for (const ResultRow& row : app_.ui().rows(ControlId::FullResultList))
            rows.emplace_back(row.title, row.link);
        return rows;
    }

    std::map<std::string, std::string> pages_;  // filled before a search, read by the server
    standin::Engine engine_{engine_config(&pages_)};
    std::optional<test::SearchHostOverride> host_;
    test::RecordingDesktop desktop_;
    App app_{&desktop_};
};

// Each page gives exactly these rows (GBK title, link), and the engine's verification page
// gives none but the notice.
TEST_F(HostilePagesTest, OddPagesGiveTheDefinedRows) {
    using Rows = std::vector<std::pair<Text, Text>>;
    struct Case {
        const char* keyword;
        std::string page;
        Rows rows;
        bool verification = false;
    };
    const std::string kept = block("kept", "http://h/kept");
    const Case cases[] = {
        // "." ends at a line feed and at a carriage return: a broken block is no row, and
        // never reaches into the next block.
        {"split",
         html(block("ab\ncd", "http://h/1") +
              "<a sogou_preview_title=\"t2\"\nsogou_preview_link=\"http://h/2\">\n" +
              block("t3", "http://h/\n3") + block("t\r4", "http://h/4") + block("t5", "http://h/\r\n5") +
              kept),
         {{"kept", "http://h/kept"}}},
        // Invalid UTF-8 in titles, links and markup: each broken sequence reads as one "?",
        // and a truncated sequence never swallows the quote after it.
        {"invalid",
         "\xFF\xFE<html>\xC3<a \xE4\xB8 " +
             block("a\xFF"
                   "b\xC3(c\xE4\xB8x\xED\xA0\x80y\xC0\xAFz",
                   "http://h/\xFF\xFE") +
             block("end\xE4", "http://h/\xF0\x9F") +
             "<a sogou_prev\xFFiew_title=\"lost\" sogou_preview_link=\"x\">" + kept + "\xF8\x88\x80\x80\x80",
         {{"a?b?(c?x???y??z", "http://h/??"}, {"end?", "http://h/?"}, {"kept", "http://h/kept"}}},
        // GBK bytes on a page that declares UTF-8: every broken sequence is a "?".
        {"gbk",
         html(block("abc" + G("分享") + "def", "http://h/" + G("网")) + kept),
         {{"abc????def", "http://h/??"}, {"kept", "http://h/kept"}}},
        // The page is read as text, which ends at its first zero byte.
        {"zero",
         html(kept + std::string(1, '\0') + block("after", "http://h/after")),
         {{"kept", "http://h/kept"}}},
        // A page cut off inside a block.
        {"cut",
         kept + "<a sogou_preview_title=\"never closed\" sogou_preview_link=\"http://h/",
         {{"kept", "http://h/kept"}}},
        // The engine's verification page in place of results.
        {"verify",
         "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>搜狗搜索</title></head><body>"
         "<div class=\"content\"><p>用户您好，我们的系统检测到您网络中存在异常访问请求。</p>"
         "<p>此验证码用于确认这些请求是您的正常行为而不是自动程序发出的，需要您协助验证。</p>"
         "<form name=\"authform\" method=\"POST\" action=\"/antispider/thank.php\">"
         "<input type=\"text\" name=\"c\" placeholder=\"请输入验证码\"><img src=\"util/seccode.php\">"
         "</form></div></body></html>",
         {},
         true},
        // Results that mention the form's words are results, not the verification page.
        {"mentions",
         html(block("请输入验证码 教程", "http://h/v")),
         {{G("请输入验证码 教程"), "http://h/v"}}},
    };
    for (const Case& c : cases) pages_[c.keyword] = c.page;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        EXPECT_EQ(search(c.keyword), c.rows);
        EXPECT_EQ(app_.ui().text(ControlId::NoticeLabel) == G("搜索失败：需要验证，请稍后再搜"),
                  c.verification);
        EXPECT_EQ(app_.ui().text(ControlId::CountLabel), G("资源数：") + std::to_string(c.rows.size()));
        EXPECT_FALSE(app_.search_lock().held());
    }
}

// Titles and links of 100 KB are kept whole, the marks removed.
TEST_F(HostilePagesTest, HugeTitlesAndLinksAreKeptWhole) {
    std::string title;
    std::string clean;
    while (title.size() < 100 * 1024) {
        title += "分享 <em>abc</em>";
        clean += "分享 abc";
    }
    const std::string link = "http://h/" + std::string(100 * 1024, 'a') + "?x=1&amp;y=2";
    pages_["huge"] = html(block(title, link) + block("next", "http://h/next"));

    const auto rows = search("huge");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].first, G(clean));
    EXPECT_EQ(rows[0].second, "http://h/" + std::string(100 * 1024, 'a') + "?x=1&y=2");
    EXPECT_EQ(rows[1].first, "next");
}

// A 10 MB page of 10,000 result blocks: 10,000 rows numbered 1 to 10000 in page order.
TEST_F(HostilePagesTest, TenMegabytePageGivesTenThousandNumberedRows) {
    constexpr int kBlocks = 10000;
    const std::string filler = "<p>" + std::string(1000, 'z') + "</p>\n";
    std::string body;
    for (int i = 1; i <= kBlocks; ++i)
        body += block("<em>资源</em>" + std::to_string(i), "http://h/" + std::to_string(i) + "?a=1&amp;b=2") +
                filler;
    pages_["big"] = html(body);
    ASSERT_GE(pages_["big"].size(), 10u * 1000 * 1000);

    const auto rows = search("big");
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kBlocks));
    for (int r = 0; r < kBlocks; ++r) {
        const std::string n = std::to_string(r + 1);
        if (app_.ui().cell_text(ControlId::FullResultList, r, ResultColumn::Number) != n ||
            rows[r].first != G("资源") + n || rows[r].second != "http://h/" + n + "?a=1&b=2") {
            ADD_FAILURE() << "row " << r << ": "
                          << app_.ui().cell_text(ControlId::FullResultList, r, ResultColumn::Number) << " | "
                          << rows[r].second;
            break;
        }
    }
    EXPECT_EQ(app_.ui().text(ControlId::CountLabel), G("资源数：10000"));
    EXPECT_FALSE(app_.ui().disabled(ControlId::FilterBox));
}

// A page above 16 MB is cut there and fails, even with results in what came; a cut page
// without them leaves the search failed, not "nothing found".
TEST_F(HostilePagesTest, APageAboveSixteenMegabytesFailsAsTooLarge) {
    const std::string filler(17u << 20, 'z');
    pages_["cut"] = html(block("<em>资源</em>1", "http://h/1") + "<p>" + filler + "</p>\n");
    pages_["cut-empty"] = html("<p>" + filler + "</p>\n");
    const auto search_page = [&](const std::string& keyword) {
        app_.ui().set_text(ControlId::KeywordBox, keyword);
        app_.ui().set_text(ControlId::PageCountBox, "1");
        return search_in_window(app_, service_target(3));
    };

    const auto cut = search_page("cut");
    const std::vector<ResultRow> rows = app_.ui().rows(ControlId::FullResultList);
    ASSERT_EQ(rows.size(), 1u);  // what the first 16 MB held is listed
    EXPECT_EQ(rows[0].link, "http://h/1");
    const std::vector<TargetReport> targets = cut->targets();
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].failed_pages, 1);
    EXPECT_EQ(targets[0].first_problem, PageProblem::TooLarge);
    EXPECT_NE(app_.ui().tooltip(ControlId::CountLabel).find(G("页面超过 16 MB")), std::string::npos);

    const SearchOutcome outcome = search_page("cut-empty")->outcome();
    EXPECT_EQ(outcome.end, SearchEnd::Failed);
    EXPECT_EQ(outcome.problem, PageProblem::TooLarge);
    EXPECT_EQ(problem_code(outcome.problem, outcome.http_status), "too-large");
    EXPECT_EQ(problem_text(outcome.problem, outcome.http_status), G("页面超过 16 MB"));
}

}  // namespace
}  // namespace tolvani
