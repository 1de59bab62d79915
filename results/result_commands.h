#pragma once
// What the user does with the listed results: filter, open, copy, the menu, about.

#include <string_view>

#include "runtime/control_ids.h"

namespace tolvani {

struct App;

// The product's web site, opened after the about box.
inline constexpr std::string_view kProductWebSite = "https://tolvani.github.io/";

// 超级列表框1 when it is visible, otherwise 超级列表框2.
ControlId shown_list(const App& app);

void filter_results(App& app);  // 超级按钮1
void show_full_list(App& app);  // 编辑框2 text changed
void open_current_link(App& app, ControlId list);
void copy_current_link(App& app);
void copy_current_title(App& app);
void show_result_menu(App& app);
void show_about(App& app);

}  // namespace tolvani
