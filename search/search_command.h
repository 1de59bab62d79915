#pragma once
// The search command: turns the ticked services and extra sites into search workers.

#include <functional>

#include "runtime/text.h"

namespace tolvani {

struct App;

// What each started worker thread runs with its parameter (search_worker in the program).
using WorkerRoutine = std::function<void(App&, Text)>;

// "搜一搜" and Enter in 编辑框1. Returns at once; the workers search one after another.
void start_search(App& app);
void start_search(App& app, const WorkerRoutine& routine);

// 选择框_全部 was clicked: every service box and 选择框1 take its ticked state.
void select_all_services(App& app);

// The text that tells one worker what to search: the index, ".N.*", then the site.
Text make_worker_parameter(int index, std::string_view site = {});

}  // namespace tolvani
