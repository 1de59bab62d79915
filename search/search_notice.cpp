/*
 * Builds the GBK texts that show a search in the window and classifies fetched pages. Fixed
 * phrases are converted from UTF-8 once, into a lazily built static table that every text builder
 * reads. reset_search_notice runs when a search starts, update_search_notice after each page, and
 * show_search_summary or show_search_stopped when it ends. The first three write both NoticeLabel
 * and CountLabel's tooltip; reset clears the tooltip. The page tests feed the worker's decision
 * whether an empty page is a failure.
 */
#include "search/search_notice.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/codepage.h"
#include "base/text_extract.h"
#include "settings/service_table.h"
#include "window/main_window_layout.h"

namespace tolvani {

namespace {

// The notice is brought up to date after every page, so its texts are converted once.
struct NoticeTexts {
    // NoticeLabel's caption from the layout table, which reset_search_notice puts back; it stays
    // empty if the layout has no such control.
    Text usage_hint;
    Text no_site = utf8_to_gbk("（空网址）");
    Text colon = utf8_to_gbk("：");
    Text rows = utf8_to_gbk(" 条，");
    Text pages = utf8_to_gbk(" 页");
    Text verification = utf8_to_gbk("，遇到验证 ");
    Text timeouts = utf8_to_gbk("，超时 ");
    Text times = utf8_to_gbk(" 次");
    Text failed = utf8_to_gbk("，失败 ");
    Text failed_pages = utf8_to_gbk(" 页（");
    Text close = utf8_to_gbk("）");
    Text searching = utf8_to_gbk("正在搜索 ");
    Text page_prefix = utf8_to_gbk("第");
    Text page_suffix = utf8_to_gbk("页");
    Text dot = utf8_to_gbk("·");
    Text found_so_far = utf8_to_gbk("已找到 ");
    // Sized kServiceCount + 1 so service numbers 1..22 index it directly; entry 0 stays empty.
    Text service_names[kServiceCount + 1];

    NoticeTexts() {
        if (const ControlLayout* hint = find_layout(ControlId::NoticeLabel))
            usage_hint = utf8_to_gbk(hint->caption);
        for (const Service& service : kServices) service_names[service.number] = utf8_to_gbk(service.name);
    }
};

const NoticeTexts& texts() {
    // A function-local static is built on the first call, and C++ makes that initialisation
    // thread-safe, so workers on any thread may call this.
    static const NoticeTexts instance;
    return instance;
}

// One line per target, joined by newlines. Verification, timeout and failure clauses appear only
// when their count is above zero, and the failure clause names the first problem met. Example: 214
// rows, 3 pages, no problems gives name, colon, "214 条，3 页".
Text tooltip_text(const std::vector<TargetReport>& targets) {
    const NoticeTexts& w = texts();
    Text text;
    for (const TargetReport& t : targets) {
        if (!text.empty()) text += "\n";
        text += target_name(t) + w.colon + to_text(t.rows) + w.rows + to_text(t.pages) + w.pages;
        if (t.verification_pages > 0) text += w.verification + to_text(t.verification_pages) + w.times;
        if (t.timeouts > 0) text += w.timeouts + to_text(t.timeouts) + w.times;
        if (t.failed_pages > 0)
            text += w.failed + to_text(t.failed_pages) + w.failed_pages +
                    problem_text(t.first_problem, t.first_http_status) + w.close;
    }
    return text;
}

// "正在搜索 百度网盘 第3页 · 已找到 214": the page the latest target works on next.
Text progress_text(const std::vector<TargetReport>& targets, int pages, int rows_found) {
    const NoticeTexts& w = texts();
    Text text = w.searching;
    if (!targets.empty()) {
        const TargetReport& t = targets.back();
        // The page shown is the one after those done, capped at the page count, which is treated
        // as at least 1. Example: pages 5, t.pages 2 gives 3; t.pages 5 gives min(6, 5) = 5; pages
        // 0 gives 1.
        text += target_name(t) + " " + w.page_prefix + to_text(std::min(t.pages + 1, std::max(pages, 1))) +
                w.page_suffix + " ";
    }
    return text + w.dot + " " + w.found_so_far + to_text(rows_found);
}

}  // namespace

Text target_name(const TargetReport& target) {
    const NoticeTexts& t = texts();
    // Indexes 1..22 are services; anything else is an extra site, shown by its host, or by the
    // empty-site text when the user left it empty.
    if (target.index >= 1 && target.index <= kServiceCount) return t.service_names[target.index];
    return target.host.empty() ? t.no_site : target.host;
}

Text problem_text(PageProblem problem, int http_status) {
    // Each text converted once: the tooltip is made again after every page.
    constexpr std::string_view kWords[] = {
        "",         "无法连接搜索引擎", "超时", "连接中断", "搜索引擎返回 HTTP ", "返回的页面无法识别",
        "需要验证", "页面超过 16 MB",
    };
    // Looked up by PageProblem's value, so the order of kWords has to follow the enum's order.
    static const std::array<Text, std::size(kWords)> converted = [&] {
        std::array<Text, std::size(kWords)> texts;
        for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = utf8_to_gbk(kWords[i]);
        return texts;
    }();
    const auto i = static_cast<std::size_t>(problem);
    // A value beyond the table gives an empty text.
    if (i >= converted.size()) return {};
    // Only Http takes the status. Example: status 503 gives the phrase followed by "503".
    return problem == PageProblem::Http ? converted[i] + to_text(http_status) : converted[i];
}

// Plain ASCII codes for the command line. Http carries its status, as in "http-404", and a value
// matching no case gives "failed".
std::string problem_code(PageProblem problem, int http_status) {
    switch (problem) {
        case PageProblem::None:
            return "ok";
        case PageProblem::Connect:
            return "connect";
        case PageProblem::Timeout:
            return "timeout";
        case PageProblem::Reset:
            return "reset";
        case PageProblem::Http:
            return "http-" + std::to_string(http_status);
        case PageProblem::Unrecognised:
            return "unrecognised";
        case PageProblem::Verification:
            return "verification";
        case PageProblem::TooLarge:
            return "too-large";
    }
    return "failed";
}

Text verification_notice() {
    static const Text notice = utf8_to_gbk("搜狗要求验证，请稍后再搜");
    return notice;
}

bool is_verification_page(std::string_view final_url, std::string_view page) {
    // The sources are UTF-8, as the page is: the bytes are compared as they are.
    constexpr std::string_view kEnterCode = "请输入验证码";
    // find returns npos when there is no zero byte, and substr then keeps the whole page. A final
    // URL containing "antispider" counts whatever the body holds.
    const std::string_view text = page.substr(0, page.find('\0'));  // no copy of the page
    // memmem: the first byte of the sought text starts every third character of a Chinese page.
    return find_text(final_url, "antispider") != -1 ||
           (!text.empty() &&
            memmem(text.data(), text.size(), kEnterCode.data(), kEnterCode.size()) != nullptr);
}

bool is_result_page(std::string_view page) {
    constexpr std::string_view kResultAttribute = "sogou_preview_title=";
    constexpr std::string_view kEngineTitle = "搜狗搜索";  // UTF-8, as the page is
    const std::string_view text = page.substr(0, page.find('\0'));
    // A result attribute is enough. A page without one falls back to the title test, which is how
    // the engine's page for an unmatched keyword still counts as an answer.
    if (memmem(text.data(), text.size(), kResultAttribute.data(), kResultAttribute.size())) return true;
    const Text title = text_between(text, "<title>", "</title>", std::nullopt, Case::Insensitive);
    return find_text(title, kEngineTitle) > 0;
}

void reset_search_notice(ControlServices& ui) {
    ui.set_text(ControlId::NoticeLabel, texts().usage_hint);
    ui.set_tooltip(ControlId::CountLabel, "");
}

void update_search_notice(ControlServices& ui, const SearchReport& report, int pages, int rows_found) {
    // One copy of the report a page serves both lines.
    const std::vector<TargetReport> targets = report.targets();
    // The verification notice replaces the progress line only while verification is the latest
    // thing the report has seen.
    ui.set_text(ControlId::NoticeLabel, report.verification_is_latest()
                                            ? verification_notice()
                                            : progress_text(targets, pages, rows_found));
    ui.set_tooltip(ControlId::CountLabel, tooltip_text(targets));
}

void show_search_summary(ControlServices& ui, const SearchReport& report) {
    const SearchOutcome outcome = report.outcome();
    Text text;
    // Found adds the failed-site count only when it is positive. Failed names the problem and, for
    // verification, adds a try-later clause.
    switch (outcome.end) {
        case SearchEnd::Found:
            text = utf8_to_gbk("搜索完成：找到 ") + to_text(outcome.rows) + utf8_to_gbk(" 条");
            if (outcome.failed_targets > 0)
                text += utf8_to_gbk("，") + to_text(outcome.failed_targets) + utf8_to_gbk(" 个网站搜索失败");
            break;
        case SearchEnd::Nothing:
            text = utf8_to_gbk("搜索完成：没有找到结果");
            break;
        case SearchEnd::Failed:
            text = utf8_to_gbk("搜索失败：") + problem_text(outcome.problem, outcome.http_status);
            if (outcome.problem == PageProblem::Verification) text += utf8_to_gbk("，请稍后再搜");
            break;
    }
    ui.set_text(ControlId::NoticeLabel, text);
    ui.set_tooltip(ControlId::CountLabel, tooltip_text(report.targets()));
}

void show_search_stopped(ControlServices& ui, const SearchReport& report, int rows_found) {
    const std::vector<TargetReport> targets = report.targets();
    Text text = utf8_to_gbk("已停止：");
    if (!targets.empty()) {
        const TargetReport& t = targets.back();
        // Shows the pages done, t.pages, whereas the progress line shows the next page.
        text += utf8_to_gbk("搜到 ") + target_name(t) + " " + texts().page_prefix + to_text(t.pages) +
                texts().page_suffix + utf8_to_gbk("，");
    }
    text += utf8_to_gbk("已找到 ") + to_text(rows_found) + utf8_to_gbk(" 条");
    ui.set_text(ControlId::NoticeLabel, text);
    ui.set_tooltip(ControlId::CountLabel, tooltip_text(targets));
}

}  // namespace tolvani
