#include "commands/result_commands.h"

#include "base/codepage.h"
#include "base/path_text.h"
#include "base/text.h"
#include "window/result_lists.h"

namespace tolvani {

namespace {

// Links come from web pages: only web addresses go to the browser, so a row can never
// make the desktop open a local file or start a program.
bool is_web_link(std::string_view link) {
    const auto starts_with = [&](std::string_view prefix) {
        return link.size() >= prefix.size() &&
               compare_text(link.substr(0, prefix.size()), prefix, Case::Insensitive) == 0;
    };
    return starts_with("http://") || starts_with("https://");
}

// The cell of the list's current row; "" when no row is current.
Text current_cell(const ControlServices& ui, ControlId list, ResultColumn column) {
    const int row = ui.current_selection(list);
    return row < 0 ? Text() : ui.cell_text(list, row, column);
}

void copy_current_cell(ControlServices& ui, ResultColumn column) {
    ui.set_clipboard_text(current_cell(ui, shown_list(ui), column));
    ui.message_box(utf8_to_gbk("复制成功！"));
}

}  // namespace

void filter_results(ControlServices& ui) {
    ui.delete_all_rows(ControlId::FilteredResultList);
    // The handler runs on the GUI thread, so the filter box cannot change during the loop.
    const Text filter = ui.text(ControlId::FilterBox);
    // One consistent pass over the full list (its row count taken once, at the start);
    // the matches are numbered from 1 and appended as complete rows, their link state unchecked.
    std::vector<SharedRow> matches;
    matches.reserve(static_cast<std::size_t>(ui.row_count(ControlId::FullResultList)));
    ui.visit_rows(ControlId::FullResultList, [&](int, const SharedRow& row) {
        if (find_text(row.title(), filter) < 0) return;
        matches.emplace_back(to_text(static_cast<int>(matches.size() + 1)), row.title(), row.link());
    });
    if (matches.empty()) return;  // nothing changes when nothing matches
    if (matches.capacity() > 2 * matches.size()) matches.shrink_to_fit();  // the list keeps this storage
    ui.set_visible(ControlId::FilteredResultList, true);
    ui.set_visible(ControlId::FullResultList, false);
    ui.append_rows(ControlId::FilteredResultList, std::move(matches));
    ui.set_text(ControlId::CountLabel,
                utf8_to_gbk("结果：") + to_text(ui.row_count(ControlId::FilteredResultList)));
}

void show_full_list(ControlServices& ui) {
    if (!ui.text(ControlId::FilterBox).empty()) return;
    ui.set_visible(ControlId::FilteredResultList, false);
    ui.set_visible(ControlId::FullResultList, true);
    ui.set_text(ControlId::CountLabel,
                utf8_to_gbk("资源数：") + to_text(ui.row_count(ControlId::FullResultList)));
}

void open_current_link(ControlServices& ui, ControlId list) {
    const Text link = current_cell(ui, list, ResultColumn::Link);
    if (is_web_link(link)) ui.open_url(link);
}

void copy_current_link(ControlServices& ui) { copy_current_cell(ui, ResultColumn::Link); }

void copy_current_title(ControlServices& ui) { copy_current_cell(ui, ResultColumn::Title); }

void show_result_menu(ControlServices& ui) { ui.popup_menu(); }

void show_about(ControlServices& ui, const std::filesystem::path& about_page) {
    ui.message_box(utf8_to_gbk("Tolvani资源专属下载"), utf8_to_gbk("关于"));
    if (!about_page.empty()) ui.open_url(path_text(about_page));
}

}  // namespace tolvani
