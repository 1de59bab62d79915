#include "commands/other_sites.h"

#include "base/codepage.h"
#include "base/path_text.h"
#include "base/text.h"
#include "commands/file_fault_text.h"
#include "settings/settings_file.h"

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

void open_other_sites_window(ControlServices& ui) {
    if (!ui.checked(ControlId::OtherSitesBox)) return;  // unticking only leaves the extra sites out
    ui.set_checked(ControlId::OtherSitesBox, true);
    ui.load_window(WindowId::OtherSites);
}

void on_other_sites_window_created(ControlServices& ui, const Text& other_sites) {
    ui.set_text(ControlId::SitesBox, other_sites);
}

void save_other_sites(ControlServices& ui, Text& other_sites) {
    const Text text = with_crlf_line_breaks(bytes_to_text(ui.text(ControlId::SitesBox)));
    if (right(text, 1) == ";") {
        ui.message_box(utf8_to_gbk("请不用分号结尾！"));
        return;
    }
    // Refused as the next start would refuse the file: it would hold the window up.
    if (const SitesProblem problem = check_other_sites(text); problem != SitesProblem::None) {
        ui.message_box(utf8_to_gbk(problem == SitesProblem::TooManySites
                                       ? "保存失败：网址太多，最多 " + std::to_string(kMaxOtherSites) + " 个"
                                       : "保存失败：内容太长，最多 1 MB"));
        return;
    }
    // The new sites serve this session even when the disk refuses them.
    other_sites = text;
    // Whole or not at all, and a file there that could not be read is kept aside first.
    if (const FileStatus saved = save_other_sites_file(text); !saved) {
        ui.message_box(file_failure_message("保存失败", saved) + "\r\n" + path_text(settings_file_path()));
        return;  // the window stays open with the text as typed
    }
    ui.destroy_window(WindowId::OtherSites);
}

}  // namespace tolvani
