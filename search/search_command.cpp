#include "search/search_command.h"

#include <atomic>
#include <memory>

#include "base/codepage.h"
#include "base/job.h"
#include "search/search_notice.h"
#include "search/search_worker.h"

namespace tolvani {

namespace {

// One search in the window: its request, its own running number and report, and the
// run whose gate every change to the window passes, so that a stopped search (stopped by
// the user or by the next search) changes nothing more.
class WindowSearch final : public SearchInputs, public ResultReceiver {
  public:
    WindowSearch(App& app, std::shared_ptr<Job> job, SearchRequest request)
        : app_(app), job_(std::move(job)), request_(std::move(request)) {}

    SearchContext context() {
        return {app_.search_lock(), app_.row_lock(), counter_, *report_, *this, *this};
    }
    const std::shared_ptr<SearchReport>& report() const { return report_; }
    const std::shared_ptr<Job>& job() const { return job_; }
    int rows_found() const { return counter_.count(); }
    int pages() const { return request_.pages; }
    void add_workers(int count) { workers_left_ += count; }

    Text keyword() const override { return request_.keyword; }
    int page_count() const override { return request_.pages; }

    void receive(ResultRow result) override {
        job_->pass([&] {
            app_.ui().append_row(ControlId::FullResultList, std::move(result));
            app_.ui().refresh(ControlId::FullResultList);
            show_count();
        });
    }
    void found_again(int number, const Find& find) override {
        job_->pass([&] {
            app_.ui().change_numbered_row(ControlId::FullResultList, number,
                                          [&find](const SharedRow& row) { return with_find(row, find); });
        });
    }
    void page_done() override {
        job_->pass([&] { update_search_notice(app_.ui(), *report_, request_.pages, rows_found()); });
    }
    void target_done() override {
        job_->pass([&] {
            show_count();
            app_.ui().set_disabled(ControlId::FilterBox, false);
            app_.ui().set_visible(ControlId::FilterButton, true);
        });
    }

    // A worker's thread is about to end, however it ended. The last one of a search that
    // was neither stopped nor closed with the window sums the search up.
    void worker_ended() {
        if (--workers_left_ > 0) return;
        if (stop_requested() || app_.ui().closing()) return;
        const bool summed_up = job_->pass([&] {
            show_count();
            show_search_summary(app_.ui(), *report_);
            // The search's last rows show now, not at the window's next frame.
            app_.ui().show_at_once();
        });
        if (!summed_up) return;
        job_->finish();
        update_stop_button(app_);
    }

  private:
    void show_count() {
        static const Text kCountPrefix = utf8_to_gbk("资源数：");
        app_.ui().set_text(ControlId::CountLabel,
                           kCountPrefix + to_text(app_.ui().row_count(ControlId::FullResultList)));
    }

    App& app_;
    const std::shared_ptr<Job> job_;
    const SearchRequest request_;
    const std::shared_ptr<SearchReport> report_ = std::make_shared<SearchReport>();
    ResultCounter counter_;
    std::atomic<int> workers_left_{0};
};

// Runs the window's worker for one target, telling the search when it ends.
void run_worker(const std::shared_ptr<WindowSearch>& search, const SearchTarget& target) {
    struct Ended {
        WindowSearch& search;
        ~Ended() { search.worker_ended(); }
    } ended{*search};
    search_worker(search->context(), target);
}

// The services ticked, in number order, then the extra sites when 其他 is ticked.
std::vector<SearchTarget> ticked_targets(const App& app) {
    std::vector<SearchTarget> targets;
    for (int i = 1; i <= kServiceCount; ++i)
        if (app.ui().checked(app.service_box(i))) targets.push_back(service_target(i));
    if (app.ui().checked(ControlId::OtherSitesBox))
        for (SearchTarget& site : extra_site_targets(app.other_sites())) targets.push_back(std::move(site));
    return targets;
}

SearchRequest request_from_window(const App& app) {
    return {app.ui().text(ControlId::KeywordBox), to_integer(app.ui().text(ControlId::PageCountBox)), {}};
}

// Makes the search the window's current one; the one before must have been stopped.
std::shared_ptr<WindowSearch> begin_search(App& app, SearchRequest request) {
    auto job = std::make_shared<Job>(app.threads());
    auto search = std::make_shared<WindowSearch>(app, job, std::move(request));
    app.latest_search().replace(job, search->report());
    return search;
}

}  // namespace

std::shared_ptr<const SearchReport> search_in_window(App& app, const SearchTarget& target) {
    const auto search =
        std::make_shared<WindowSearch>(app, std::make_shared<Job>(app.threads()), request_from_window(app));
    search->add_workers(1);
    run_worker(search, target);
    return search->report();
}

void start_search(App& app) { start_search(app, nullptr); }

void start_search(App& app, const WorkerRoutine& routine) {
    // The search before ends first: from here on none of its rows or notices arrive, and its
    // workers, asked to stop, request no further page.
    if (app.latest_search().stop()) update_stop_button(app);

    app.ui().delete_all_rows(ControlId::FullResultList);
    app.ui().set_visible(ControlId::FullResultList, true);
    app.ui().set_visible(ControlId::FilteredResultList, false);
    reset_search_notice(app.ui());

    // A keyword of blanks is searched; only a truly empty one is refused.
    if (app.ui().text(ControlId::KeywordBox).empty()) {
        static const Text kEnterKeyword = utf8_to_gbk("请输入关键字！");
        app.ui().message_box(kEnterKeyword);
        return;
    }

    SearchRequest request = request_from_window(app);
    request.targets = ticked_targets(app);
    if (request.targets.empty()) return;
    const std::vector<SearchTarget> targets = request.targets;
    const std::shared_ptr<WindowSearch> search = begin_search(app, std::move(request));
    const std::shared_ptr<Job>& job = search->job();
    app.jobs().add(job);
    search->add_workers(static_cast<int>(targets.size()));
    app.ui().set_disabled(ControlId::FilterBox, true);
    app.ui().set_visible(ControlId::FilterButton, false);
    update_stop_button(app);

    // A worker gets its own copy of the parameter and its turn at the search lock in start
    // order, so results come in the order of the boxes; the filter controls wait for its end.
    for (const SearchTarget& target : targets) {
        std::function<void()> work;
        if (routine)
            work = [&app, routine, search, target] {
                routine(app, target);
                search->worker_ended();
            };
        else
            work = [search, target] { run_worker(search, target); };
        const ThreadHandle thread = start_in_turn(app.threads(), app.search_lock(), std::move(work));
        job->adopt(thread);
        if (!thread.valid()) search->worker_ended();  // could not be started: never runs
        if (target.kind == SearchTarget::Kind::Service && is_service_number(target.index))
            app.record_worker_thread(target.index, thread);
    }
}

bool stop_search(App& app) {
    // From here on the search changes nothing in the window.
    if (!app.latest_search().stop()) return false;
    show_search_stopped(app.ui(), app.latest_search().report(),
                        app.ui().row_count(ControlId::FullResultList));
    update_stop_button(app);
    return true;
}

void select_all_services(App& app) {
    const bool ticked = app.ui().checked(ControlId::AllServicesBox);
    for (int i = 1; i <= kServiceCount; ++i) app.ui().set_checked(app.service_box(i), ticked);
    app.ui().set_checked(ControlId::OtherSitesBox, ticked);
}

}  // namespace tolvani
