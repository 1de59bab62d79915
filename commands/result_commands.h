#pragma once
// What the user does with the listed results: filter, open, copy, the menu, about.

#include <string_view>

#include <filesystem>

#include "window/control_services.h"

namespace tolvani {

void filter_results(ControlServices& ui);  // FilterButton
void show_full_list(ControlServices& ui);  // FilterBox text changed
void open_current_link(ControlServices& ui, ControlId list);
void copy_current_link(ControlServices& ui);
void copy_current_title(ControlServices& ui);
void show_result_menu(ControlServices& ui);
// The about box, then the about page that ships with the program (nothing is opened when
// it is missing: never an address the project does not own).
void show_about(ControlServices& ui, const std::filesystem::path& about_page);

}  // namespace tolvani
