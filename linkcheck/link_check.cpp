#include "linkcheck/link_check.h"
// Marking rows of the shown list by what their pages say, with the reason beside. Each
// command is a run of its own: the stop control ends it, and nothing it hands on arrives
// after that.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "base/job.h"
#include "base/threads.h"
#include "linkcheck/parallel_checks.h"
#include "window/result_lists.h"

namespace tolvani {

namespace {

// Once the window closes a check writes nothing more: a fetch cut short by the stop would
// otherwise read as a live page.
bool must_stop(const App& app) { return stop_requested() || app.ui().closing(); }

PageEncoding link_page_encoding(const App& app) {
    return app.link_pages_utf8() ? PageEncoding::Utf8 : PageEncoding::Gbk;
}

void mark(App& app, ControlId list, int row, const LinkVerdict& verdict) {
    app.ui().mark_link(list, row, verdict.state, reason_text(verdict));
}

// How far a check is, in place of the usage hint.
void show_progress(App& app, int done, int total) {
    static const Text kChecking = utf8_to_gbk("正在验证 ");
    app.ui().set_text(ControlId::NoticeLabel, kChecking + to_text(done) + "/" + to_text(total));
}

void show_summary(App& app, int exist, int gone, int unknown) {
    app.ui().set_text(ControlId::NoticeLabel, utf8_to_gbk("验证完成：存在 ") + to_text(exist) +
                                                  utf8_to_gbk("，失效 ") + to_text(gone) +
                                                  utf8_to_gbk("，无法验证 ") + to_text(unknown));
}

void show_stopped(App& app, int done, int total) {
    app.ui().set_text(ControlId::NoticeLabel,
                      utf8_to_gbk("验证已停止：已验证 ") + to_text(done) + "/" + to_text(total));
}

enum class Rows { Current, All };

// The rows a check goes over and their links, read once the probe is done: the list
// shown and its current row then are the ones checked.
struct Checked {
    ControlId list = ControlId::FullResultList;
    std::vector<int> rows;
    std::vector<std::string> links;
};

Checked rows_to_check(const App& app, Rows which) {
    Checked checked;
    checked.list = shown_list(app.ui());
    if (which == Rows::All) {
        app.ui().visit_rows(checked.list, [&](int row, const SharedRow& cells) {
            checked.rows.push_back(row);
            checked.links.emplace_back(cells.link());
        });
    } else if (const int row = app.ui().current_selection(checked.list); row >= 0) {
        checked.rows.push_back(row);
        checked.links.push_back(app.ui().cell_text(checked.list, row, ResultColumn::Link));
    }
    return checked;
}

// The check itself, on the calling thread; its other threads are started through job.
void check_rows(App& app, Job& job, Rows which, int jobs) {
    const std::optional<ProbedLink> probed = probe_link_encoding(app);
    const Checked checked = app.ui().closing() ? Checked{} : rows_to_check(app, which);
    const int total = static_cast<int>(checked.rows.size());
    // Written inside the gate only; `done` is read outside it once the run is stopped.
    std::atomic<int> done{0};
    int exist = 0, gone = 0, unknown = 0;
    if (probed && !must_stop(app) && total > 0) {
        const PageEncoding encoding = link_page_encoding(app);
        job.pass([&] { show_progress(app, 0, total); });
        run_parallel_checks([&job](std::function<void()> routine) { return job.start(std::move(routine)); },
                            checked.links, jobs, VerdictOrder::AsFinished,
                            [&](const std::string& url) {
                                // The probed page is that link's page: it is judged, not fetched again.
                                return url == probed->link ? judge_link(probed->page, encoding)
                                                           : link_state(url, encoding);
                            },
                            [&](std::size_t index, const LinkVerdict& verdict) {
                                job.pass([&] {
                                    if (app.ui().closing()) return;
                                    // Rows are addressed by index: past the end of a list that shrank
                                    // meanwhile, this does nothing.
                                    mark(app, checked.list, checked.rows[index], verdict);
                                    exist += verdict.state == LinkState::Exists ? 1 : 0;
                                    gone += verdict.state == LinkState::Gone ? 1 : 0;
                                    unknown += verdict.state == LinkState::Unknown ? 1 : 0;
                                    show_progress(app, ++done, total);
                                });
                            });
    }
    // The program is ending (its threads are stopped, not this run): nothing more is written.
    if (app.ui().closing() || (stop_requested() && !job.stopped())) return;
    const bool ended = job.pass([&] {
        // "验证地址" without a current row only probes, and says nothing.
        if (which == Rows::All || total > 0) show_summary(app, exist, gone, unknown);
    });
    if (ended)
        job.finish();
    else
        show_stopped(app, done.load(), total);
    update_stop_button(app);
}

// A new run in the list the stop control ends.
std::shared_ptr<Job> new_run(App& app) {
    auto job = std::make_shared<Job>(app.threads());
    app.jobs().add(job);
    update_stop_button(app);
    return job;
}

void start_run(App& app, const std::shared_ptr<Job>& job, std::function<void()> routine) {
    if (job->start(std::move(routine)).valid()) return;
    job->finish();  // the program is ending: nothing was started
    update_stop_button(app);
}

}  // namespace

std::optional<ProbedLink> probe_link_encoding(App& app) {
    // The first link of the full list stands for every result page, whichever list is shown.
    ProbedLink probed;
    probed.link = app.ui().cell_text(ControlId::FullResultList, 0, ResultColumn::Link);
    std::optional<FetchedLink> page = fetch_link(probed.link);
    // A fetch cut short gives no page to judge, and nothing may be shown once closing.
    if (!page || app.ui().closing()) return std::nullopt;
    probed.page = std::move(*page);
    switch (declared_encoding(probed.page.body)) {
        case DeclaredEncoding::Utf8:
            app.set_link_pages_utf8(1 == 1);
            break;
        case DeclaredEncoding::Gbk:
            app.set_link_pages_utf8(0 == 1);
            break;
        case DeclaredEncoding::Neither:
            // Blocks this checking thread only; the last decided value stays.
            app.ui().message_box(utf8_to_gbk("貌似有点问题了"), utf8_to_gbk("提醒"));
            break;
    }
    return probed;
}

void check_current_link_now(App& app, int jobs) { check_rows(app, *new_run(app), Rows::Current, jobs); }

void check_all_links_now(App& app, int jobs) { check_rows(app, *new_run(app), Rows::All, jobs); }

// The App outlives the runs' threads: its ThreadGroup joins them first.
void check_current_link(App& app) {
    const std::shared_ptr<Job> job = new_run(app);
    start_run(app, job, [&app, job] { check_rows(app, *job, Rows::Current, kWindowCheckJobs); });
}

void check_all_links(App& app) {
    const std::shared_ptr<Job> job = new_run(app);
    start_run(app, job, [&app, job] { check_rows(app, *job, Rows::All, kWindowCheckJobs); });
}

void remove_dead_links(App& app) {
    const std::shared_ptr<Job> job = new_run(app);
    start_run(app, job, [&app, job] {
        remove_dead_links_now(app);
        if (!job->stopped()) job->finish();
        update_stop_button(app);
    });
}

}  // namespace tolvani
