#include "search/search_command.h"

#include "base/codepage.h"
#include "search/search_notice.h"
#include "search/search_worker.h"

namespace tolvani {

namespace {

// The window's side of a search: reads the keyword and page count from their boxes and
// lists every result in FullResultList.
class WindowSearch final : public SearchInputs, public ResultReceiver {
  public:
    explicit WindowSearch(App& app) : app_(app) {}

    SearchContext context() {
        return {app_.SearchLock, app_.RowLock, app_.ResultCounter, app_.report, *this, *this};
    }

    Text keyword() const override { return app_.ui.text(ControlId::KeywordBox); }
    int page_count() const override { return to_integer(app_.ui.text(ControlId::PageCountBox)); }

    void receive(ResultRow result) override {
        app_.ui.append_row(ControlId::FullResultList, std::move(result));
        app_.ui.refresh(ControlId::FullResultList);
        show_count();
    }
    void page_done() override { update_search_notice(app_.ui, app_.report); }
    void target_done() override {
        show_count();
        app_.ui.set_disabled(ControlId::FilterBox, false);
        app_.ui.set_visible(ControlId::FilterButton, true);
        // The last worker of the search: its rows show now, not at the window's next frame.
        if (app_.threads.running_count() <= 1) app_.ui.show_at_once();
    }

  private:
    void show_count() {
        static const Text kCountPrefix = utf8_to_gbk("资源数：");
        app_.ui.set_text(ControlId::CountLabel,
                         kCountPrefix + to_text(app_.ui.row_count(ControlId::FullResultList)));
    }

    App& app_;
};

// A worker gets its own copy of the parameter and its turn at the search lock in start
// order, so results come in the order of the boxes; the filter controls wait for its end.
ThreadHandle start_worker(App& app, const WorkerRoutine& routine, Text parameter) {
    app.ResultCounter.store(0);
    app.ui.set_disabled(ControlId::FilterBox, true);
    app.ui.set_visible(ControlId::FilterButton, false);
    return start_in_turn(app.threads, app.SearchLock,
                         [&app, routine, parameter = std::move(parameter)] { routine(app, parameter); });
}

}  // namespace

void search_in_window(App& app, Text parameter) {
    WindowSearch window(app);
    search_worker(window.context(), std::move(parameter));
}

void start_search(App& app) { start_search(app, search_in_window); }

void start_search(App& app, const WorkerRoutine& routine) {
    app.ui.delete_all_rows(ControlId::FullResultList);
    app.ui.set_visible(ControlId::FullResultList, true);
    app.ui.set_visible(ControlId::FilteredResultList, false);

    reset_search_notice(app.ui, app.report);

    // A keyword of blanks is searched; only a truly empty one is refused.
    if (app.ui.text(ControlId::KeywordBox).empty()) {
        static const Text kEnterKeyword = utf8_to_gbk("请输入关键字！");
        app.ui.message_box(kEnterKeyword);
        return;
    }

    for (int i = 1; i <= kServiceCount; ++i) {
        if (app.ui.checked(app.ServiceTable[static_cast<std::size_t>(i)]))
            app.WorkerThreads[static_cast<std::size_t>(i)] =
                start_worker(app, routine, make_worker_parameter(i));
    }

    if (app.ui.checked(ControlId::OtherSitesBox)) {
        const std::vector<Text> sites = split_text(app.OtherSites, ";");
        for (std::size_t j = 1; j <= sites.size(); ++j)
            start_worker(app, routine,
                         make_worker_parameter(kServiceCount + 1 + static_cast<int>(j), sites[j - 1]));
    }
}

void select_all_services(App& app) {
    const bool ticked = app.ui.checked(ControlId::AllServicesBox);
    for (int i = 1; i <= kServiceCount; ++i)
        app.ui.set_checked(app.ServiceTable[static_cast<std::size_t>(i)], ticked);
    app.ui.set_checked(ControlId::OtherSitesBox, ticked);
}

}  // namespace tolvani
