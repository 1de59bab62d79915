// Closing the window while a search and a link check both wait on servers that never
// answer, and an exchange is stuck where its stop does not reach: on_main_window_destroyed()
// must return within the second a closed program has, leaving the stuck exchange behind.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

#include "app/lifecycle.h"
#include "core/app.h"
#include "linkcheck/link_check.h"
#include "search/search_command.h"
#include "settings/service_table.h"
#include "tests/support/recording_desktop.h"
#include "tests/support/search_host.h"
#include "tests/web/local_http_server.h"
#include "web/exchange_threads.h"

namespace tolvani {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

#ifdef TOLVANI_SANITIZED
constexpr auto kGoneWithin = 5s;  // instrumented builds check every thread on its way out
#else
constexpr auto kGoneWithin = 1s;
#endif

// An exchange blocked where its stop cannot reach it (as one in a name lookup that libcurl
// could not abandon): it ends only when released.
class StuckExchange final {
  public:
    bool start() {
        return start_exchange(
            [state = state_] {
                std::unique_lock lock(state->mutex);
                state->running = true;
                state->changed.notify_all();
                state->changed.wait(lock, [&] { return state->released; });
            },
            std::stop_source());
    }
    bool wait_until_running() {
        std::unique_lock lock(state_->mutex);
        return state_->changed.wait_for(lock, 10s, [&] { return state_->running; });
    }
    ~StuckExchange() {
        {
            std::lock_guard lock(state_->mutex);
            state_->released = true;
        }
        state_->changed.notify_all();
        for (int i = 0; i < 500 && running_exchange_count() > 0; ++i) std::this_thread::sleep_for(10ms);
    }

  private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool running = false;
        bool released = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

TEST(ClosingWithWorkUnderWay, SearchLinkCheckAndAStuckExchangeEndWithinASecond) {
    test::LocalHttpServer engine([](const test::ReceivedRequest&, auto& c) { c.hold_until_shutdown(); });
    test::LocalHttpServer pages([](const test::ReceivedRequest&, auto& c) { c.hold_until_shutdown(); });
    test::SearchHostOverride host(engine.port());

    test::RecordingDesktop desktop;
    App app(&desktop);
    app.fill_service_table();
    app.ui().set_text(ControlId::KeywordBox, "abc");
    app.ui().set_checked(ControlId::BaiduBox, true);
    start_search(app);  // empties the list: the links to check come after
    for (int i = 1; i <= 3; ++i) {
        const std::string n = std::to_string(i);
        app.ui().append_row(ControlId::FullResultList, {n, "title " + n, pages.url("/s/" + n), "", ""});
    }
    check_all_links(app);
    ASSERT_TRUE(engine.wait_for_requests(1)) << "the search never asked the engine";
    ASSERT_TRUE(pages.wait_for_requests(1)) << "the check never asked for a page";
    StuckExchange stuck;
    ASSERT_TRUE(stuck.start());
    ASSERT_TRUE(stuck.wait_until_running());

    const Clock::time_point closing = Clock::now();
    on_main_window_destroyed(app);
    EXPECT_LT(Clock::now() - closing, kGoneWithin);
    EXPECT_EQ(app.threads().running_count(), 0u);
}

}  // namespace
}  // namespace tolvani
