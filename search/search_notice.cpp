#include "search/search_notice.h"

#include <cstring>

#include "base/codepage.h"
#include "state/main_window_layout.h"
#include "state/service_table.h"

namespace tolvani {

namespace {

// The notice is brought up to date after every page, so its texts are converted once.
struct NoticeTexts {
    Text usage_hint;
    Text no_site = utf8_to_gbk("（空网址）");
    Text colon = utf8_to_gbk("：");
    Text rows = utf8_to_gbk(" 条，");
    Text pages = utf8_to_gbk(" 页");
    Text verification = utf8_to_gbk("，遇到验证 ");
    Text timeouts = utf8_to_gbk("，超时 ");
    Text times = utf8_to_gbk(" 次");
    Text service_names[kServiceCount + 1];

    NoticeTexts() {
        if (const ControlLayout* hint = find_layout(ControlId::NoticeLabel))
            usage_hint = utf8_to_gbk(hint->caption);
        for (const Service& service : kServices) service_names[service.number] = utf8_to_gbk(service.name);
    }
};

const NoticeTexts& texts() {
    static const NoticeTexts instance;
    return instance;
}

const Text& target_name(const TargetReport& target) {
    const NoticeTexts& t = texts();
    if (target.index >= 1 && target.index <= kServiceCount) return t.service_names[target.index];
    return target.host.empty() ? t.no_site : target.host;
}

Text tooltip_text(const std::vector<TargetReport>& targets) {
    const NoticeTexts& w = texts();
    Text text;
    for (const TargetReport& t : targets) {
        if (!text.empty()) text += "\n";
        text += target_name(t) + w.colon + to_text(t.rows) + w.rows + to_text(t.pages) + w.pages;
        if (t.verification_pages > 0) text += w.verification + to_text(t.verification_pages) + w.times;
        if (t.timeouts > 0) text += w.timeouts + to_text(t.timeouts) + w.times;
    }
    return text;
}

}  // namespace

Text verification_notice() {
    static const Text notice = utf8_to_gbk("搜狗要求验证，请稍后再搜");
    return notice;
}

bool is_verification_page(std::string_view final_url, std::string_view page) {
    // The sources are UTF-8, as the page is: the bytes are compared as they are.
    constexpr std::string_view kEnterCode = "请输入验证码";
    const std::string_view text = page.substr(0, page.find('\0'));  // no copy of the page
    // memmem: the first byte of the sought text starts every third character of a Chinese page.
    return find_text(final_url, "antispider") != -1 ||
           (!text.empty() &&
            memmem(text.data(), text.size(), kEnterCode.data(), kEnterCode.size()) != nullptr);
}

void reset_search_notice(ControlServices& ui, SearchReport& report) {
    report.clear();
    ui.set_text(ControlId::NoticeLabel, texts().usage_hint);
    ui.set_tooltip(ControlId::CountLabel, "");
}

void update_search_notice(ControlServices& ui, const SearchReport& report) {
    ui.set_text(ControlId::NoticeLabel,
                report.verification_is_latest() ? verification_notice() : texts().usage_hint);
    ui.set_tooltip(ControlId::CountLabel, tooltip_text(report.targets()));
}

}  // namespace tolvani
