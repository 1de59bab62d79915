// Link checks beside each other and beside a search: each check marks its own list's rows
// by their links, and the search fills the other list undisturbed.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <thread>

#include "commands/result_commands.h"
#include "core/app.h"
#include "linkcheck/link_check.h"
#include "search/search_command.h"
#include "search/search_worker.h"
#include "settings/service_table.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/search_host.h"
#include "tools/standin/standin_engine.h"
#include "window/result_lists.h"

namespace tolvani {
namespace {

// Every second link's page says the link is gone.
bool gone(const std::string& path) { return std::hash<std::string>{}(path) % 2 == 0; }

TEST(ConcurrentChecks, TwoChecksAndASearchRunSideBySide) {
    httplib::Server pages;
    pages.set_keep_alive_max_count(1);
    pages.Get(".*", [](const httplib::Request& request, httplib::Response& response) {
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        const std::string title =
            gone(request.path) ? "啊哦，你来晚了，分享的文件已经被删除了，链接不存在" : "分享文件";
        response.set_content("<html><head><meta charset=\"utf-8\"><title>" + title + "</title></head></html>",
                             "text/html");
    });
    const int pages_port = pages.bind_to_any_port("127.0.0.1");
    std::thread pages_thread([&] { pages.listen_after_bind(); });
    while (!pages.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    standin::Config config;
    config.results_per_page = 10;
    config.pages_per_host = 2;
    config.link_host = "127.0.0.1:" + std::to_string(pages_port);
    standin::Engine engine(config);
    const int engine_port = engine.start();
    ASSERT_GT(engine_port, 0);
    std::optional<test::SearchHostOverride> host(std::in_place, engine_port);

    {
        test::RecordingDesktop desktop;
        App app(&desktop);
        app.fill_service_table();
        app.set_link_pages_utf8(true);
        app.ui().set_text(ControlId::KeywordBox, "abc");
        app.ui().set_text(ControlId::PageCountBox, "2");
        for (ControlId box : {ControlId::HuaweiBox, ControlId::XunleiBox, ControlId::XuanfengBox})
            app.ui().set_checked(box, true);
        start_search(app);
        app.threads().wait_all();
        ASSERT_EQ(app.ui().row_count(ControlId::FullResultList), 60);

        // The filtered view holds a copy of every row; two checks go over it while search
        // workers refill the (hidden) full list. A new search would show the full list
        // again, and a check takes the list shown once its probe is done.
        filter_results(app.ui());
        ASSERT_EQ(shown_list(app.ui()), ControlId::FilteredResultList);
        app.ui().delete_all_rows(ControlId::FullResultList);
        app.ui().set_text(ControlId::KeywordBox, "xyz");
        check_all_links(app);
        for (int service : {2, 3, 4})
            app.threads().start([&app, service] { search_in_window(app, service_target(service)); });
        check_all_links(app);
        app.threads().wait_all();

        const std::vector<ResultRow> checked = app.ui().rows(ControlId::FilteredResultList);
        ASSERT_EQ(checked.size(), 60u);
        for (const ResultRow& row : checked) {
            const std::string link = row.link;
            const std::string path = link.substr(link.find('/', 7), link.find('?') - link.find('/', 7));
            EXPECT_EQ(row.link_state, gone(path) ? "2" : "1") << link;
        }
        const std::vector<ResultRow> searched = app.ui().rows(ControlId::FullResultList);
        ASSERT_EQ(searched.size(), 60u);
        // Each of the three is a search of its own, numbering its 20 rows from 1, and they
        // take the rows' turn one after another.
        for (std::size_t r = 0; r < searched.size(); ++r) {
            EXPECT_EQ(searched[r].number, std::to_string(r % 20 + 1));
            EXPECT_NE(searched[r].title.find("xyz"), std::string::npos);
        }
    }

    host.reset();
    pages.stop();
    pages_thread.join();
}

}  // namespace
}  // namespace tolvani
