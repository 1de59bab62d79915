#include "linkcheck/link_check.h"
// Judging one link by the title of its page, and guessing the pages' code page.

#include "app/app_state.h"
#include "runtime/codepage.h"
#include "runtime/threads.h"
#include "runtime/url_decode.h"
#include "search/helpers/text_extract.h"
#include "web/fetch_page.h"

namespace tolvani {

namespace {

// The page behind url as text, without its spaces.
Text fetch_text_without_spaces(std::string_view url) { return remove_spaces(bytes_to_text(fetch_page(url))); }

}  // namespace

void probe_link_encoding(App& app) {
    // The first link of the full list stands for every result page, whichever list is shown.
    const Text url = app.ui.cell_text(ControlId::超级列表框1, 0, 2);
    const Text page = fetch_text_without_spaces(url);
    // A fetch cut short by closing gives no page to judge, and nothing may be shown then.
    if (stop_requested() || app.ui.closing()) return;
    const Text segment = text_between(page, "charset", "<title", std::nullopt, true);
    if (find_text(segment, "utf-8") > 0) {
        app.LinkPageUtf8.store(1);
    } else if (find_text(segment, "gb2312") > 0) {
        app.LinkPageUtf8.store(0);
    } else {
        // Blocks this checking thread only; the last decided value stays.
        app.ui.message_box(gbk("貌似有点问题了"), gbk("提醒"));
    }
}

Text link_state(App& app, std::string_view url) {
    static const Text gone_marker = gbk("链接不存在");
    const Text page = remove_spaces(url_decode(bytes_to_text(fetch_page(url)), app.LinkPageUtf8.load() == 1));
    const Text title = text_between(page, "<title>", "</title>", std::nullopt, false);
    return find_text(title, gone_marker) > 0 ? "2" : "1";
}

}  // namespace tolvani
