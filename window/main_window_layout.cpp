/*
 * Two constant tables describe the controls of the main window and of the other-sites settings
 * window: each entry gives an id, a kind, position and size, a UTF-8 caption and, for some
 * controls, a starting visibility and a parent. main_window_layout and other_sites_window_layout
 * hand the tables out whole, and find_layout looks up one control in them.
 * apply_initial_control_state copies the captions (as GBK) and the starting flags into
 * ControlServices, then takes away the change record this produced. FilteredResultList has the
 * same rectangle as FullResultList and starts hidden, so the two lists share one place on screen.
 * PageCountBox starts at "5".
 */
#include "window/main_window_layout.h"

#include <array>

#include "base/codepage.h"
#include "settings/service_table.h"
#include "window/control_services.h"

namespace tolvani {

namespace {

using enum ControlKind;

// A few captions are wider than the boxes first drawn for them in a Windows font: their
// boxes grow into the free space beside them (the text keeps its place) so every caption
// shows whole in the CJK fonts of a Linux desktop.
constexpr std::array kMainWindow{
    ControlLayout{ControlId::KeywordLabel, Label, 12, 8, 84, 24, "请输入关键字："},
    ControlLayout{ControlId::KeywordBox, Edit, 97, 7, 287, 24, ""},
    ControlLayout{ControlId::SearchButton, Button, 400, 6, 72, 28, "搜一搜"},
    ControlLayout{ControlId::AboutButton, Button, 489, 6, 71, 28, "关于"},
    ControlLayout{ControlId::PageCountLabel, Label, 584, 8, 40, 24, "页数"},
    ControlLayout{ControlId::PageCountBox, Edit, 624, 8, 32, 24, "5"},
    ControlLayout{ControlId::ServiceGroup, GroupBox, 5, 40, 675, 156, ""},
    ControlLayout{ControlId::BaiduBox, CheckBox, 36, 60, 72, 16, service_name(1)},
    ControlLayout{ControlId::HuaweiBox, CheckBox, 152, 61, 72, 16, service_name(2)},
    ControlLayout{ControlId::XunleiBox, CheckBox, 248, 61, 72, 16, service_name(3)},
    ControlLayout{ControlId::XuanfengBox, CheckBox, 352, 61, 64, 16, service_name(4)},
    ControlLayout{ControlId::WeiyunBox, CheckBox, 455, 61, 72, 16, service_name(5)},
    ControlLayout{ControlId::QianyiBox, CheckBox, 567, 61, 72, 16, service_name(6)},
    ControlLayout{ControlId::ShandaBox, CheckBox, 36, 94, 72, 16, service_name(7)},
    ControlLayout{ControlId::IaskBox, CheckBox, 152, 95, 72, 16, service_name(8)},
    ControlLayout{ControlId::CsdnBox, CheckBox, 248, 95, 72, 16, service_name(9)},
    ControlLayout{ControlId::KuaipanBox, CheckBox, 352, 95, 80, 16, service_name(10)},
    ControlLayout{ControlId::QiannaoBox, CheckBox, 455, 95, 72, 16, service_name(11)},
    ControlLayout{ControlId::Box115, CheckBox, 567, 128, 72, 16, service_name(12)},
    ControlLayout{ControlId::ChengtongBox, CheckBox, 567, 94, 72, 16, service_name(13)},
    ControlLayout{ControlId::VdiskBox, CheckBox, 352, 165, 80, 16, service_name(14)},
    ControlLayout{ControlId::YimuheBox, CheckBox, 36, 164, 80, 16, service_name(15)},
    ControlLayout{ControlId::Box163, CheckBox, 248, 165, 72, 16, service_name(16)},
    ControlLayout{ControlId::Box126, CheckBox, 152, 165, 88, 16, service_name(17)},
    ControlLayout{ControlId::NamiBox, CheckBox, 152, 129, 72, 16, service_name(18)},
    ControlLayout{ControlId::Box400, CheckBox, 36, 128, 88, 16, service_name(19)},
    ControlLayout{ControlId::XunzaiBox, CheckBox, 248, 129, 72, 16, service_name(20)},
    ControlLayout{ControlId::GxpBox, CheckBox, 352, 129, 72, 16, service_name(21)},
    ControlLayout{ControlId::GooddiskBox, CheckBox, 455, 129, 104, 16, service_name(22)},
    // Inside the group box: 451, 125 there is 456, 165 in the window.
    ControlLayout{ControlId::OtherSitesBox, CheckBox, 451, 125, 72, 16, "其他", true,
                  ControlId::ServiceGroup},
    ControlLayout{ControlId::AllServicesBox, CheckBox, 567, 165, 97, 16, "【全部网盘】"},
    ControlLayout{ControlId::NoticeLabel, Label, 6, 197, 314, 24,
                  "   搜索出来的结果后，双击地址进入资源下载页面"},
    ControlLayout{ControlId::CountLabel, Label, 341, 200, 106, 16, ""},
    ControlLayout{ControlId::FilterLabel, Label, 467, 200, 60, 16, "结果搜索："},
    ControlLayout{ControlId::FilterBox, Edit, 531, 201, 128, 16, ""},
    ControlLayout{ControlId::FilterButton, PictureButton, 659, 201, 20, 16, ""},
    ControlLayout{ControlId::FullResultList, ResultList, 5, 223, 673, 282, ""},
    ControlLayout{ControlId::FilteredResultList, ResultList, 5, 223, 673, 282, "", false},
    // In the gap between the keyword box and 搜一搜; enabled while a search or check runs.
    ControlLayout{ControlId::StopButton, PictureButton, 385, 8, 14, 22, ""},
};

// The settings window's three controls. The hint's caption holds a newline, so its 32-high box
// shows two lines of text.
constexpr std::array kOtherSitesWindow{
    ControlLayout{ControlId::SitesHintLabel, Label, 3, 9, 375, 32,
                  "支持多个网址 每个网址之间请用英文分号隔开“;”\n如：pan.quark.cn;www.aliyundrive.com"},
    ControlLayout{ControlId::SitesBox, Edit, 0, 42, 378, 118, ""},
    ControlLayout{ControlId::SitesOkButton, Button, 154, 164, 72, 30, "确定"},
};

}  // namespace

// The span views a namespace-scope constexpr array, so it stays valid for the whole run of the
// program.
std::span<const ControlLayout> main_window_layout() { return kMainWindow; }

std::span<const ControlLayout> other_sites_window_layout() { return kOtherSitesWindow; }

// A linear search of both tables, main window first. Every ControlId except Count appears in
// exactly one table, so nullptr comes back only for Count or for an out-of-range value.
const ControlLayout* find_layout(ControlId id) {
    for (const auto& c : kMainWindow)
        if (c.id == id) return &c;
    for (const auto& c : kOtherSitesWindow)
        if (c.id == id) return &c;
    return nullptr;
}

// Each control gets its caption, its table visibility, enabled and unchecked. Captions go through
// utf8_to_gbk because ControlServices stores texts as GBK. Because the setters compare before
// writing, a control that already holds these values records nothing.
void apply_initial_control_state(ControlServices& ui) {
    auto apply = [&ui](std::span<const ControlLayout> layout) {
        for (const auto& c : layout) {
            ui.set_text(c.id, utf8_to_gbk(c.caption));
            ui.set_visible(c.id, c.visible);
            ui.set_disabled(c.id, false);
            ui.set_checked(c.id, false);
        }
    };
    apply(kMainWindow);
    apply(kOtherSitesWindow);
    // This must come after the loop: the loop enables every control, StopButton included, and
    // would undo the disabling if the order were reversed.
    ui.set_disabled(ControlId::StopButton, true);  // nothing runs yet
    ui.delete_all_rows(ControlId::FullResultList);
    ui.delete_all_rows(ControlId::FilteredResultList);
    // Taking the changes leaves pending_ empty and clears announced_ and show_at_once_. Only a
    // change made after this point reaches the listener.
    ui.take_changes();  // the windows are built from the same table
}

}  // namespace tolvani
