#pragma once
// The extra-sites settings window ("设置-其他网盘").

namespace tolvani {

struct App;

void open_other_sites_window(App& app);        // 选择框1 clicked
void on_other_sites_window_created(App& app);  // fills its 编辑框1 with OtherSites
void save_other_sites(App& app);               // its 按钮1 ("确定")

}  // namespace tolvani
