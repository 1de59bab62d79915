#pragma once
// The controls of the main window and the settings window as they are when created:
// kind, place, size, caption and initial state. The Qt windows are built from this table
// and the control state starts from it.

#include <span>
#include <string_view>

#include "window/control_ids.h"

namespace tolvani {

class ControlServices;

enum class ControlKind { Label, Edit, Button, GroupBox, CheckBox, PictureButton, ResultList };

struct ControlLayout {
    ControlId id;
    ControlKind kind;
    int left, top, width, height;  // in the window's client area
    std::string_view caption;      // UTF-8
    bool visible = true;
    ControlId parent = ControlId::Count;  // Count: the window itself
};

inline constexpr std::string_view kMainWindowTitle = "Tolvani网盘资源搜索V1.7";
inline constexpr int kMainWindowWidth = 689;
inline constexpr int kMainWindowHeight = 537;

inline constexpr std::string_view kOtherSitesWindowTitle = "设置-其他网盘";
inline constexpr int kOtherSitesWindowWidth = 387;
inline constexpr int kOtherSitesWindowHeight = 226;

// The window sizes above are outer sizes, drawn for a frame 4 pixels wide on each side
// under a 28-pixel caption: the client areas the controls were placed in are 8 pixels
// narrower and 32 pixels lower (the lists end at 678 × 505 in a 681 × 505 client area).
// Window managers draw frames of every size, so the windows keep these client areas and
// let the frame add to them.
inline constexpr int kFrameWidth = 8;
inline constexpr int kFrameHeight = 32;
inline constexpr int kMainWindowClientWidth = kMainWindowWidth - kFrameWidth;
inline constexpr int kMainWindowClientHeight = kMainWindowHeight - kFrameHeight;
inline constexpr int kOtherSitesClientWidth = kOtherSitesWindowWidth - kFrameWidth;
inline constexpr int kOtherSitesClientHeight = kOtherSitesWindowHeight - kFrameHeight;

std::span<const ControlLayout> main_window_layout();
std::span<const ControlLayout> other_sites_window_layout();
const ControlLayout* find_layout(ControlId id);

// Sets every control's text, visibility and state as the window starts.
void apply_initial_control_state(ControlServices& ui);

}  // namespace tolvani
