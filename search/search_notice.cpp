#include "search/search_notice.h"

#include "app/app_state.h"
#include "app/main_window_layout.h"
#include "runtime/codepage.h"
#include "search/service_table.h"

namespace tolvani {

namespace {

Text usage_hint() {
    const ControlLayout* hint = find_layout(ControlId::标签5);
    return hint ? gbk(hint->caption) : Text{};
}

Text target_name(const TargetReport& target) {
    const ControlLayout* box = find_layout(service_check_box(target.index));
    if (box) return gbk(box->caption);
    return target.host.empty() ? gbk("（空网址）") : target.host;
}

Text tooltip_text(const std::vector<TargetReport>& targets) {
    Text text;
    for (const TargetReport& t : targets) {
        if (!text.empty()) text += "\n";
        text += target_name(t) + gbk("：") + to_text(t.rows) + gbk(" 条，") + to_text(t.pages) + gbk(" 页");
        if (t.verification_pages > 0) text += gbk("，遇到验证 ") + to_text(t.verification_pages) + gbk(" 次");
        if (t.timeouts > 0) text += gbk("，超时 ") + to_text(t.timeouts) + gbk(" 次");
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
    app.ui.set_text(ControlId::标签5, usage_hint());
    app.ui.set_tooltip(ControlId::标签2, "");
}

void update_search_notice(App& app) {
    app.ui.set_text(ControlId::标签5,
                    app.report.verification_is_latest() ? verification_notice() : usage_hint());
    app.ui.set_tooltip(ControlId::标签2, tooltip_text(app.report.targets()));
}

}  // namespace tolvani
