#include "results/other_sites.h"

#include "app/app_state.h"
#include "app/settings_file.h"
#include "results/path_text.h"
#include "runtime/codepage.h"
#include "runtime/files.h"
#include "runtime/text.h"

namespace tolvani {

namespace {

// Line breaks are kept as CR LF, whatever form the edit box hands them over in.
Text with_crlf_line_breaks(std::string_view text) {
    Text out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out += "\r\n";
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

void open_other_sites_window(App& app) {
    if (!app.ui.checked(ControlId::选择框1)) return;  // unticking only leaves the extra sites out
    app.ui.set_checked(ControlId::选择框1, true);
    app.ui.load_window(WindowId::其他网盘);
}

void on_other_sites_window_created(App& app) { app.ui.set_text(ControlId::其他网盘_编辑框1, app.OtherSites); }

void save_other_sites(App& app) {
    const Text text = with_crlf_line_breaks(bytes_to_text(app.ui.text(ControlId::其他网盘_编辑框1)));
    if (right(text, 1) == ";") {
        app.ui.message_box(gbk("请不用分号结尾！"));
        return;
    }
    // The new sites serve this session even when the disk refuses them.
    app.OtherSites = text;
    // Written beside the old file and renamed over it: a crash or a full disk never
    // leaves the settings empty or half-written.
    const std::filesystem::path path = settings_file_path();
    if (!replace_file_atomically(path, text)) {
        app.ui.message_box(gbk("保存失败：无法写入文件 ") + path_text(path));
        return;  // the window stays open with the text as typed
    }
    app.ui.destroy_window(WindowId::其他网盘);
}

}  // namespace tolvani
