#include "linkcheck/link_check.h"
// Marking rows of the shown list by what their pages say, with the reason beside.

#include "base/codepage.h"
#include "base/threads.h"
#include "linkcheck/link_state.h"
#include "state/result_lists.h"

namespace tolvani {

namespace {

// Once the window closes a check writes nothing more: a fetch cut short by the stop would
// otherwise read as a live page.
bool must_stop(const App& app) { return stop_requested() || app.ui.closing(); }

PageEncoding link_page_encoding(const App& app) {
    return app.LinkPageUtf8.load() == 1 ? PageEncoding::Utf8 : PageEncoding::Gbk;
}

void mark(App& app, ControlId list, int row, const LinkVerdict& verdict) {
    app.ui.mark_link(list, row, verdict.state, reason_text(verdict));
}

// How far "全部验证" is, in place of the usage hint.
void show_progress(App& app, int done, int total) {
    static const Text kChecking = utf8_to_gbk("正在验证 ");
    app.ui.set_text(ControlId::NoticeLabel, kChecking + to_text(done) + "/" + to_text(total));
}

void show_summary(App& app, int exist, int gone, int unknown) {
    app.ui.set_text(ControlId::NoticeLabel, utf8_to_gbk("验证完成：存在 ") + to_text(exist) +
                                                utf8_to_gbk("，失效 ") + to_text(gone) +
                                                utf8_to_gbk("，无法验证 ") + to_text(unknown));
}

}  // namespace

void probe_link_encoding(App& app) {
    // The first link of the full list stands for every result page, whichever list is shown.
    const std::optional<DeclaredEncoding> declared =
        probe_encoding(app.ui.cell_text(ControlId::FullResultList, 0, ResultColumn::Link));
    // A fetch cut short by closing gives no page to judge, and nothing may be shown then.
    if (!declared || app.ui.closing()) return;
    switch (*declared) {
        case DeclaredEncoding::Utf8:
            app.LinkPageUtf8.store(1);
            break;
        case DeclaredEncoding::Gbk:
            app.LinkPageUtf8.store(0);
            break;
        case DeclaredEncoding::Neither:
            // Blocks this checking thread only; the last decided value stays.
            app.ui.message_box(utf8_to_gbk("貌似有点问题了"), utf8_to_gbk("提醒"));
            break;
    }
}

void check_current_link_now(App& app) {
    probe_link_encoding(app);
    if (must_stop(app)) return;
    const ControlId list = shown_list(app.ui);
    // The mark goes to the row that was current now, even if the selection moves meanwhile.
    const int row = app.ui.current_selection(list);
    if (row < 0) return;
    const LinkVerdict verdict =
        link_state(app.ui.cell_text(list, row, ResultColumn::Link), link_page_encoding(app));
    if (must_stop(app)) return;
    mark(app, list, row, verdict);
}

void check_all_links_now(App& app) {
    probe_link_encoding(app);
    if (must_stop(app)) return;
    const ControlId list = shown_list(app.ui);
    const int count = app.ui.row_count(list);
    int exist = 0, gone = 0, unknown = 0;
    for (int row = 0; row < count; ++row) {
        if (must_stop(app)) return;
        show_progress(app, row, count);
        const LinkVerdict verdict =
            link_state(app.ui.cell_text(list, row, ResultColumn::Link), link_page_encoding(app));
        if (must_stop(app)) return;
        // Rows are addressed by index: past the end of a list that shrank meanwhile, this does nothing.
        mark(app, list, row, verdict);
        exist += verdict.state == LinkState::Exists ? 1 : 0;
        gone += verdict.state == LinkState::Gone ? 1 : 0;
        unknown += verdict.state == LinkState::Unknown ? 1 : 0;
    }
    show_summary(app, exist, gone, unknown);
}

}  // namespace tolvani
