#pragma once
// What the user does with the listed results: filter, open, copy, the menu, about.

#include <string_view>

#include <filesystem>

#include "window/control_services.h"

namespace tolvani {

// FilterButton: the rows whose title holds the filter text, or with "来源:名称" the rows
// that source found.
void filter_results(ControlServices& ui);
void show_full_list(ControlServices& ui);  // FilterBox text changed
// Opens the current row's link; a Baidu share with a code opens with "?pwd=code".
void open_current_link(ControlServices& ui, ControlId list);
// Copies the current row's link, and " 提取码: code" after it when it has one.
void copy_current_link(ControlServices& ui);
void copy_current_title(ControlServices& ui);
void show_result_menu(ControlServices& ui);
// "只看此来源": the filter narrowed to the first source of the current row.
void show_only_current_source(ControlServices& ui);
// The about box, then the about page that ships with the program (nothing is opened when
// it is missing: never an address the project does not own).
void show_about(ControlServices& ui, const std::filesystem::path& about_page);

}  // namespace tolvani
