// Telling a verification page from "nothing found": the notice in 标签5 and the
// count label's tooltip.
#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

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

// The notice a new search shows before its first page is in; the first test checks for it right
// after start_search and before wait_all.
const std::string kHint = "   搜索出来的结果后，双击地址进入资源下载页面";

// Pages: keyword "verify" gets the engine's verification form on every page;
// "late" gets it on page 1 only; anything else gets ordinary results.
standin::Config engine_config() {
    standin::Config config;
    config.results_per_page = 2;
    // Returning nullopt lets the engine serve its ordinary result page, and a string replaces the
    // whole page; with results_per_page 2, one ordinary page gives the 2 rows counted by the
    // completion notices below.
    config.override_page = [](const standin::Query& q) -> std::optional<std::string> {
        // 'late' fails only on page 1, so a two-page search for it still finds page 2's two rows.
        if (q.keyword == "verify" || (q.keyword == "late" && q.page == 1))
            return std::string("<html><body><form>请输入验证码以便继续访问</form></body></html>");
        return std::nullopt;
    };
    return config;
}

// host_ is built from the port the engine picks in SetUp; it is declared after engine_, so it is
// destroyed before the engine stops.
class SearchNoticeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const int port = engine_.start();
        ASSERT_GT(port, 0);
        host_.emplace(port);
        app_.fill_service_table();
    }

    void search(const char* keyword, const char* pages, std::initializer_list<ControlId> boxes) {
        app_.ui().set_text(ControlId::KeywordBox, keyword);
        app_.ui().set_text(ControlId::PageCountBox, pages);
        // All 22 service boxes are unchecked first, so boxes checked by an earlier search in the
        // same test add no targets; wait_all makes search() return only after every worker is
        // done.
        for (int i = 1; i <= 22; ++i) app_.ui().set_checked(service_check_box(i), false);
        for (ControlId box : boxes) app_.ui().set_checked(box, true);
        start_search(app_);
        app_.threads().wait_all();
    }

    standin::Engine engine_{engine_config()};
    std::optional<test::SearchHostOverride> host_;
    test::RecordingDesktop desktop_;
    App app_{&desktop_};
};

TEST_F(SearchNoticeTest, VerificationPageShowsANoticeUntilTheNextSearch) {
    search("verify", "2", {ControlId::BaiduBox});
    // Both pages of 'verify' get the verification form, so no row arrives, the notice shows the
    // failure, and no message is recorded on the desktop.
    EXPECT_EQ(app_.ui().text(ControlId::NoticeLabel), G("搜索失败：需要验证，请稍后再搜"));
    EXPECT_EQ(app_.ui().row_count(ControlId::FullResultList), 0);
    EXPECT_TRUE(desktop_.messages().empty());
    // The tooltip line for a target gives its rows, pages, verification pages met and failed
    // pages.
    EXPECT_EQ(app_.ui().tooltip(ControlId::CountLabel),
              G("百度网盘：0 条，2 页，遇到验证 2 次，失败 2 页（需要验证）"));

    app_.ui().set_text(ControlId::KeywordBox, "abc");
    app_.ui().set_text(ControlId::PageCountBox, "1");
    start_search(app_);
    // Checked before wait_all, so the old failure notice must already be gone the moment the new
    // search starts.
    EXPECT_EQ(app_.ui().text(ControlId::NoticeLabel), G(kHint));  // until the first page is in
    app_.threads().wait_all();
    EXPECT_EQ(app_.ui().text(ControlId::NoticeLabel), G("搜索完成：找到 2 条"));
    EXPECT_EQ(app_.ui().tooltip(ControlId::CountLabel), G("百度网盘：2 条，1 页"));
}

// A verification page on page 1 does not stick: page 2's rows turn the notice into the completion
// message, while the tooltip still counts the one verification page.
TEST_F(SearchNoticeTest, NoticeGoesWhenALaterPageHasResults) {
    search("late", "2", {ControlId::BaiduBox});
    EXPECT_EQ(app_.ui().text(ControlId::NoticeLabel), G("搜索完成：找到 2 条"));
    EXPECT_EQ(app_.ui().tooltip(ControlId::CountLabel),
              G("百度网盘：2 条，2 页，遇到验证 1 次，失败 1 页（需要验证）"));
}

TEST_F(SearchNoticeTest, TooltipListsEveryTargetInSearchOrder) {
    // The extra site adds a second target beside the checked service, so the tooltip must carry a
    // line for each.
    app_.set_other_sites("my.example");
    app_.ui().set_checked(ControlId::OtherSitesBox, true);
    search("abc", "1", {ControlId::HuaweiBox});
    const Text tooltip = app_.ui().tooltip(ControlId::CountLabel);
    // Targets take the search lock in no promised order; both lines are there.
    EXPECT_NE(tooltip.find(G("华为网盘：2 条，1 页")), std::string::npos);
    EXPECT_NE(tooltip.find(G("my.example：2 条，1 页")), std::string::npos);
    EXPECT_EQ(app_.latest_search().report().targets().size(), 2u);
}

// A plain HTTP server replaces the engine here: the query path redirects to an antispider path
// whose body holds no verification text, so only the final URL after the redirect can mark the
// page.
TEST(SearchNotice, FinalUrlOfAVerificationRedirectIsRecognised) {
    httplib::Server engine;
    engine.set_keep_alive_max_count(1);
    engine.Get("/web", [](const httplib::Request&, httplib::Response& r) {
        r.set_redirect("/antispider/?from=%2Fweb");
    });
    engine.Get("/antispider/", [](const httplib::Request&, httplib::Response& r) {
        r.set_content("<html><body>please wait</body></html>", "text/html");
    });
    const int port = engine.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { engine.listen_after_bind(); });
    while (!engine.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::optional<test::SearchHostOverride> host(std::in_place, port);

    test::RecordingDesktop desktop;
    App app(&desktop);
    app.ui().set_text(ControlId::KeywordBox, "abc");
    app.ui().set_text(ControlId::PageCountBox, "1");
    const auto report = search_in_window(app, service_target(1));
    EXPECT_EQ(app.ui().text(ControlId::NoticeLabel), G("搜索失败：需要验证，请稍后再搜"));
    ASSERT_EQ(report->targets().size(), 1u);
    EXPECT_EQ(report->targets()[0].verification_pages, 1);

    // The override goes first, then the server is stopped and its thread joined; a thread still
    // joinable when it is destroyed would end the program.
    host.reset();
    engine.stop();
    thread.join();
}

// Either sign is enough on its own: an antispider path in the URL, or the verification phrase in
// the page text.
TEST(SearchNotice, RecognisesBothSigns) {
    EXPECT_TRUE(is_verification_page("http://www.sogou.com/antispider/?from=x", ""));
    // The page is read as received (UTF-8), up to its first zero byte.
    EXPECT_TRUE(is_verification_page("", "<p>请输入验证码</p>"));
    // The zero byte sits before the phrase, so the phrase lies past the part that is read and the
    // page is not recognised.
    EXPECT_FALSE(is_verification_page("", std::string("<p>\0请输入验证码</p>", 22)));
    // An ordinary search URL with a "nothing found" page shows neither sign.
    EXPECT_FALSE(is_verification_page("http://www.sogou.com/web?query=x", "<p>没有找到结果</p>"));
}

}  // namespace
}  // namespace tolvani
