#pragma once
// The extra-sites settings window ("设置-其他网盘").

#include "window/control_services.h"

namespace tolvani {

void open_other_sites_window(ControlServices& ui);  // OtherSitesBox clicked
// Fills the window's SitesBox with the extra sites.
void on_other_sites_window_created(ControlServices& ui, const Text& other_sites);
// SitesOkButton ("确定"): the typed sites become other_sites and are kept in the settings file.
void save_other_sites(ControlServices& ui, Text& other_sites);

}  // namespace tolvani
