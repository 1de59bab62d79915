#include "search/search_command.h"

#include "app/app_state.h"
#include "runtime/codepage.h"
#include "search/search_notice.h"
#include "search/search_worker.h"

namespace tolvani {

namespace {

// A worker gets its own copy of the parameter; the filter controls wait for its end.
ThreadHandle start_worker(App& app, const WorkerRoutine& routine, Text parameter) {
    app.ResultCounter.store(0);
    app.ui.set_disabled(ControlId::编辑框2, true);
    app.ui.set_visible(ControlId::超级按钮1, false);
    return app.threads.start([&app, routine, parameter = std::move(parameter)] { routine(app, parameter); });
}

}  // namespace

Text make_worker_parameter(int index, std::string_view site) {
    Text parameter = to_text(index);
    parameter += ".N.*";
    parameter += site;
    return parameter;
}

void start_search(App& app) { start_search(app, search_worker); }

void start_search(App& app, const WorkerRoutine& routine) {
    app.ui.delete_all_rows(ControlId::超级列表框1);
    app.ui.set_visible(ControlId::超级列表框1, true);
    app.ui.set_visible(ControlId::超级列表框2, false);

    reset_search_notice(app);

    // A keyword of blanks is searched; only a truly empty one is refused.
    if (app.ui.text(ControlId::编辑框1).empty()) {
        static const Text kEnterKeyword = gbk("请输入关键字！");
        app.ui.message_box(kEnterKeyword);
        return;
    }

    for (int i = 1; i <= kServiceCount; ++i) {
        if (app.ui.checked(app.ServiceTable[i]))
            app.WorkerThreads[i] = start_worker(app, routine, make_worker_parameter(i));
    }

    if (app.ui.checked(ControlId::选择框1)) {
        const std::vector<Text> sites = split_text(app.OtherSites, ";");
        for (std::size_t j = 1; j <= sites.size(); ++j)
            start_worker(app, routine,
                         make_worker_parameter(kServiceCount + 1 + static_cast<int>(j), sites[j - 1]));
    }
}

void select_all_services(App& app) {
    const bool ticked = app.ui.checked(ControlId::选择框_全部);
    for (int i = 1; i <= kServiceCount; ++i) app.ui.set_checked(app.ServiceTable[i], ticked);
    app.ui.set_checked(ControlId::选择框1, ticked);
}

}  // namespace tolvani
