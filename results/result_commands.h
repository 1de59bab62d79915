#pragma once
// What the user does with the listed results: filter, open, copy, the menu, about.

#include <string_view>

#include "state/control_services.h"

namespace tolvani {

// The product's web site, opened after the about box.
inline constexpr std::string_view kProductWebSite = "https://tolvani.github.io/";

void filter_results(ControlServices& ui);  // FilterButton
void show_full_list(ControlServices& ui);  // FilterBox text changed
void open_current_link(ControlServices& ui, ControlId list);
void copy_current_link(ControlServices& ui);
void copy_current_title(ControlServices& ui);
void show_result_menu(ControlServices& ui);
void show_about(ControlServices& ui);

}  // namespace tolvani
