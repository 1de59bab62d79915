#pragma once
// The names of the controls the program's logic talks to, as laid out in the windows.

namespace tolvani {

enum class ControlId : int {
    // Main window
    标签1,
    编辑框1,
    按钮1,
    按钮2,
    标签4,
    编辑框3,
    分组框1,
    选择框_百度,
    选择框_华为,
    选择框_迅雷,
    选择框_旋风,
    选择框_360,
    选择框_千易,
    选择框_盛大,
    选择框_爱问,
    选择框_CSDN,
    选择框_金山,
    选择框_千脑,
    选择框_115,
    选择框_城通,
    选择框_vdisk,
    选择框_一木禾,
    选择框_163,
    选择框_126,
    选择框_纳米,
    选择框_400,
    选择框_迅载,
    选择框_GXP,
    选择框_good,
    选择框1,
    选择框_全部,
    标签5,
    标签2,
    标签3,
    编辑框2,
    超级按钮1,
    超级列表框1,
    超级列表框2,
    // The other-sites settings window ("设置-其他网盘"); its controls share names with
    // the main window's, so they carry the window's name in front.
    其他网盘_标签1,
    其他网盘_编辑框1,
    其他网盘_按钮1,
    Count
};

inline constexpr int kControlCount = static_cast<int>(ControlId::Count);

constexpr bool is_result_list(ControlId id) {
    return id == ControlId::超级列表框1 || id == ControlId::超级列表框2;
}

}  // namespace tolvani
