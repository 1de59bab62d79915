#include "commands/result_commands.h"

#include <optional>

#include "base/codepage.h"
#include "base/path_text.h"
#include "base/text.h"
#include "results/finds.h"
#include "settings/service_table.h"
#include "web/url_parts.h"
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

void copy_text(ControlServices& ui, const Text& text) {
    ui.set_clipboard_text(text);
    ui.message_box(utf8_to_gbk("复制成功！"));
}

// The filter "来源:名称" (or "来源：名称") asks for the rows a source found; the name, or
// nullopt for a filter of titles.
std::optional<Text> source_filter(std::string_view filter) {
    static const Text kPrefixes[] = {utf8_to_gbk("来源:"), utf8_to_gbk("来源：")};
    for (const Text& prefix : kPrefixes)
        if (filter.substr(0, prefix.size()) == prefix) return Text(filter.substr(prefix.size()));
    return std::nullopt;
}

// Whether a Baidu share page opens the link: a share host of Baidu's.
bool is_baidu_share(std::string_view link) {
    const std::optional<UrlParts> parts = parse_url(link);
    return parts && (parts->host == kBaiduShareHost || parts->host == "yun.baidu.com");
}

// The link with its code as the share page reads it ("?pwd=code"), so the page does not
// ask for it; unchanged when it has a code or is no Baidu share.
Text link_with_code(const Text& link, std::string_view code) {
    if (code.empty() || !is_baidu_share(link) || link.find("pwd=") != Text::npos) return link;
    const std::size_t fragment = link.find('#');
    Text out = link.substr(0, fragment);
    out += out.find('?') == Text::npos ? "?pwd=" : "&pwd=";
    out += code;
    if (fragment != Text::npos) out += link.substr(fragment);
    return out;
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
    const std::optional<Text> source = source_filter(filter);
    ui.visit_rows(ControlId::FullResultList, [&](int, const SharedRow& row) {
        if (source ? find_text(row.sources(), *source) < 0 : find_text(row.title(), filter) < 0) return;
        // A copy of every cell but the link state, which the filtered list starts without.
        matches.push_back(row.renumbered(to_text(static_cast<int>(matches.size() + 1))));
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
    if (is_web_link(link)) ui.open_url(link_with_code(link, current_cell(ui, list, ResultColumn::Code)));
}

void copy_current_link(ControlServices& ui) {
    const ControlId list = shown_list(ui);
    Text text = current_cell(ui, list, ResultColumn::Link);
    const Text code = current_cell(ui, list, ResultColumn::Code);
    if (!code.empty()) text += utf8_to_gbk(" 提取码: ") + code;
    copy_text(ui, text);
}

void copy_current_title(ControlServices& ui) {
    copy_text(ui, current_cell(ui, shown_list(ui), ResultColumn::Title));
}

void show_only_current_source(ControlServices& ui) {
    const Text sources = current_cell(ui, shown_list(ui), ResultColumn::Source);
    if (sources.empty()) return;
    const Text first = sources.substr(0, sources.find(kListSeparator));
    ui.set_text(ControlId::FilterBox, utf8_to_gbk("来源:") + first);
    filter_results(ui);
}

void show_result_menu(ControlServices& ui) { ui.popup_menu(); }

void show_about(ControlServices& ui, const std::filesystem::path& about_page) {
    ui.message_box(utf8_to_gbk("Tolvani资源专属下载"), utf8_to_gbk("关于"));
    if (!about_page.empty()) ui.open_url(path_text(about_page));
}

}  // namespace tolvani
