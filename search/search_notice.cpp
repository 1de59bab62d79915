#include "search/search_notice.h"

#include "app/app_state.h"
#include "app/main_window_layout.h"
#include "runtime/codepage.h"
#include "search/service_table.h"

namespace tolvani {

namespace {

// The notice is brought up to date after every page, so its texts are converted once.
struct NoticeTexts {
    Text usage_hint;
    Text no_site = gbk("（空网址）");
    Text colon = gbk("：");
    Text rows = gbk(" 条，");
    Text pages = gbk(" 页");
    Text verification = gbk("，遇到验证 ");
    Text timeouts = gbk("，超时 ");
    Text times = gbk(" 次");
    Text service_names[kServiceCount + 1];

    NoticeTexts() {
        if (const ControlLayout* hint = find_layout(ControlId::标签5)) usage_hint = gbk(hint->caption);
        for (int i = 1; i <= kServiceCount; ++i)
            if (const ControlLayout* box = find_layout(service_check_box(i)))
                service_names[i] = gbk(box->caption);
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
    static const Text notice = gbk("搜狗要求验证，请稍后再搜");
    return notice;
}

bool is_verification_page(std::string_view final_url, std::string_view gbk_page) {
    static const Text kEnterCode = gbk("请输入验证码");
    return find_text(final_url, "antispider") != -1 || find_text(gbk_page, kEnterCode) != -1;
}

void reset_search_notice(App& app) {
    app.report.clear();
    app.ui.set_text(ControlId::标签5, texts().usage_hint);
    app.ui.set_tooltip(ControlId::标签2, "");
}

void update_search_notice(App& app) {
    app.ui.set_text(ControlId::标签5,
                    app.report.verification_is_latest() ? verification_notice() : texts().usage_hint);
    app.ui.set_tooltip(ControlId::标签2, tooltip_text(app.report.targets()));
}

}  // namespace tolvani
