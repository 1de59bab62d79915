#include "results/result_commands.h"

#include "app/app_state.h"
#include "runtime/codepage.h"
#include "runtime/text.h"

namespace tolvani {

namespace {

constexpr int kNumberColumn = 0;
constexpr int kTitleColumn = 1;
constexpr int kLinkColumn = 2;

// Links come from web pages: only web addresses go to the browser, so a row can never
// make the desktop open a local file or start a program.
bool is_web_link(std::string_view link) {
    const auto starts_with = [&](std::string_view prefix) {
        return link.size() >= prefix.size() &&
               compare_text(link.substr(0, prefix.size()), prefix, false) == 0;
    };
    return starts_with("http://") || starts_with("https://");
}

// Cell (row, column) of the list's current row; "" when no row is current.
Text current_cell(const App& app, ControlId list, int column) {
    const int row = app.ui.current_selection(list);
    return row < 0 ? Text() : app.ui.cell_text(list, row, column);
}

void copy_current_cell(App& app, int column) {
    app.ui.set_clipboard_text(current_cell(app, shown_list(app), column));
    app.ui.message_box(gbk("复制成功！"));
}

}  // namespace

ControlId shown_list(const App& app) {
    return app.ui.visible(ControlId::超级列表框1) ? ControlId::超级列表框1 : ControlId::超级列表框2;
}

void filter_results(App& app) {
    ControlServices& ui = app.ui;
    ui.delete_all_rows(ControlId::超级列表框2);
    // The handler runs on the GUI thread, so the filter box cannot change during the loop.
    const Text filter = ui.text(ControlId::编辑框2);
    // One consistent pass over the full list (its row count taken once, at the start);
    // the matches are numbered from 1 and appended as complete rows, their 存在 empty.
    std::vector<ResultRow> matches;
    matches.reserve(static_cast<std::size_t>(ui.row_count(ControlId::超级列表框1)));
    ui.visit_rows(ControlId::超级列表框1, [&](int, const ResultRow& row) {
        if (find_text(row[kTitleColumn], filter) < 0) return;
        ResultRow& copy = matches.emplace_back();
        copy[kNumberColumn] = to_text(static_cast<int>(matches.size()));
        copy[kTitleColumn] = row[kTitleColumn];
        copy[kLinkColumn] = row[kLinkColumn];
    });
    if (matches.empty()) return;  // nothing changes when nothing matches
    if (matches.capacity() > 2 * matches.size()) matches.shrink_to_fit();  // the list keeps this storage
    ui.set_visible(ControlId::超级列表框2, true);
    ui.set_visible(ControlId::超级列表框1, false);
    ui.append_rows(ControlId::超级列表框2, std::move(matches));
    ui.set_text(ControlId::标签2, gbk("结果：") + to_text(ui.row_count(ControlId::超级列表框2)));
}

void show_full_list(App& app) {
    if (!app.ui.text(ControlId::编辑框2).empty()) return;
    app.ui.set_visible(ControlId::超级列表框2, false);
    app.ui.set_visible(ControlId::超级列表框1, true);
    app.ui.set_text(ControlId::标签2, gbk("资源数：") + to_text(app.ui.row_count(ControlId::超级列表框1)));
}

void open_current_link(App& app, ControlId list) {
    const Text link = current_cell(app, list, kLinkColumn);
    if (is_web_link(link)) app.ui.open_url(link);
}

void copy_current_link(App& app) { copy_current_cell(app, kLinkColumn); }

void copy_current_title(App& app) { copy_current_cell(app, kTitleColumn); }

void show_result_menu(App& app) { app.ui.popup_menu(); }

void show_about(App& app) {
    app.ui.message_box(gbk("Tolvani资源专属下载"), gbk("关于"));
    app.ui.open_url(kProductWebSite);
}

}  // namespace tolvani
