/*
 * Holds the fixed layouts of the main window and the extra-sites window as constant tables of
 * control placements. The window builders and the control store both start from these tables.
 * find_layout looks an id up across both tables. apply_initial_control_state writes each table's
 * captions and visibility into the store, clears every enabled and checked state, and empties both
 * result lists.
 */
#include "app/main_window_layout.h"

#include <array>

#include "runtime/codepage.h"
#include "runtime/control_services.h"

namespace tolvani {

namespace {

using enum ControlKind;
using C = ControlId;

// Each entry gives id, kind, left, top, width, height in client pixels, and caption. An eighth
// value sets the starting visibility and a ninth names the parent control, so a parent entry must
// come before its children. The two result lists share one rectangle, and the second starts
// hidden.
constexpr std::array kMainWindow{
    ControlLayout{C::标签1, Label, 16, 8, 80, 24, "请输入关键字："},
    ControlLayout{C::编辑框1, Edit, 97, 7, 287, 24, ""},
    ControlLayout{C::按钮1, Button, 400, 6, 72, 28, "搜一搜"},
    ControlLayout{C::按钮2, Button, 489, 6, 71, 28, "关于"},
    ControlLayout{C::标签4, Label, 584, 8, 40, 24, "页数"},
    ControlLayout{C::编辑框3, Edit, 624, 8, 32, 24, "5"},
    ControlLayout{C::分组框1, GroupBox, 5, 40, 675, 156, ""},
    ControlLayout{C::选择框_百度, CheckBox, 36, 60, 72, 16, "百度网盘"},
    ControlLayout{C::选择框_华为, CheckBox, 152, 61, 72, 16, "华为网盘"},
    ControlLayout{C::选择框_迅雷, CheckBox, 248, 61, 72, 16, "迅雷快传"},
    ControlLayout{C::选择框_旋风, CheckBox, 352, 61, 64, 16, "QQ旋风"},
    ControlLayout{C::选择框_360, CheckBox, 455, 61, 72, 16, "微云网盘"},
    ControlLayout{C::选择框_千易, CheckBox, 567, 61, 72, 16, "千易网盘"},
    ControlLayout{C::选择框_盛大, CheckBox, 36, 94, 72, 16, "盛大网盘"},
    ControlLayout{C::选择框_爱问, CheckBox, 152, 95, 72, 16, "爱问共享"},
    ControlLayout{C::选择框_CSDN, CheckBox, 248, 95, 48, 16, "CSDN"},
    ControlLayout{C::选择框_金山, CheckBox, 352, 95, 80, 16, "金山快盘"},
    ControlLayout{C::选择框_千脑, CheckBox, 455, 95, 72, 16, "千脑网盘"},
    ControlLayout{C::选择框_115, CheckBox, 567, 128, 72, 16, "115网盘"},
    ControlLayout{C::选择框_城通, CheckBox, 567, 94, 72, 16, "城通网盘"},
    ControlLayout{C::选择框_vdisk, CheckBox, 352, 165, 80, 16, "vdisk威盘"},
    ControlLayout{C::选择框_一木禾, CheckBox, 36, 164, 80, 16, "一木禾网盘"},
    ControlLayout{C::选择框_163, CheckBox, 248, 165, 72, 16, "163网盘"},
    ControlLayout{C::选择框_126, CheckBox, 152, 165, 88, 16, "126disk网盘"},
    ControlLayout{C::选择框_纳米, CheckBox, 152, 129, 72, 16, "纳米盘"},
    ControlLayout{C::选择框_400, CheckBox, 36, 128, 88, 16, "400disk网盘"},
    ControlLayout{C::选择框_迅载, CheckBox, 248, 129, 72, 16, "迅载网盘"},
    ControlLayout{C::选择框_GXP, CheckBox, 352, 129, 64, 16, "GXP网盘"},
    ControlLayout{C::选择框_good, CheckBox, 455, 129, 72, 16, "gooddisk.com"},
    // Inside the group box: 451, 125 there is 456, 165 in the window.
    ControlLayout{C::选择框1, CheckBox, 451, 125, 72, 16, "其他", true, C::分组框1},
    ControlLayout{C::选择框_全部, CheckBox, 567, 165, 97, 16, "【全部网盘】"},
    ControlLayout{C::标签5, Label, 6, 197, 314, 24, "   搜索出来的结果后，双击地址进入资源下载页面"},
    ControlLayout{C::标签2, Label, 341, 200, 106, 16, ""},
    ControlLayout{C::标签3, Label, 475, 200, 52, 16, "结果搜索："},
    ControlLayout{C::编辑框2, Edit, 531, 201, 128, 16, ""},
    ControlLayout{C::超级按钮1, PictureButton, 659, 201, 20, 16, ""},
    ControlLayout{C::超级列表框1, ResultList, 5, 223, 673, 282, ""},
    ControlLayout{C::超级列表框2, ResultList, 5, 223, 673, 282, "", false},
};

// The extra-sites window's controls, placed in its own client area. The label's caption tells the
// user the format the edit box expects.
constexpr std::array kOtherSitesWindow{
    ControlLayout{C::其他网盘_标签1, Label, 3, 9, 375, 32,
                  "支持多个网址 每个网址之间请用英文分号隔开“;”\n如：pan.quark.cn;www.aliyundrive.com"},
    ControlLayout{C::其他网盘_编辑框1, Edit, 0, 42, 378, 118, ""},
    ControlLayout{C::其他网盘_按钮1, Button, 154, 164, 72, 30, "确定"},
};

}  // namespace

// Both functions return views over tables of static storage, so the spans stay valid for the whole
// run.
std::span<const ControlLayout> main_window_layout() { return kMainWindow; }

std::span<const ControlLayout> other_sites_window_layout() { return kOtherSitesWindow; }

// Searches the main window's table first, then the extra-sites table, and returns the first entry
// with the id. Returns nullptr when neither table has it.
const ControlLayout* find_layout(ControlId id) {
    for (const auto& c : kMainWindow)
        if (c.id == id) return &c;
    for (const auto& c : kOtherSitesWindow)
        if (c.id == id) return &c;
    return nullptr;
}

// Puts the store in the state the tables describe. Each control gets its caption converted with
// gbk and its table visibility, is enabled and unchecked, in both windows.
void apply_initial_control_state(ControlServices& ui) {
    auto apply = [&ui](std::span<const ControlLayout> layout) {
        for (const auto& c : layout) {
            ui.set_text(c.id, gbk(c.caption));
            ui.set_visible(c.id, c.visible);
            ui.set_disabled(c.id, false);
            ui.set_checked(c.id, false);
        }
    };
    apply(kMainWindow);
    apply(kOtherSitesWindow);
    // Rows are not part of any table, so the lists are emptied here after the controls are reset.
    ui.delete_all_rows(ControlId::超级列表框1);
    ui.delete_all_rows(ControlId::超级列表框2);
    ui.take_changes();  // the windows are built from the same table
}

}  // namespace tolvani
