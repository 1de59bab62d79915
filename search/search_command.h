#pragma once
// The search command: turns the ticked services and extra sites into search workers
// whose results go into the full result list.

#include <functional>

#include "base/text.h"
#include "state/app_state.h"

namespace tolvani {

// What each started worker thread runs with its parameter (search_in_window in the program).
using WorkerRoutine = std::function<void(App&, Text)>;

// "搜一搜" and Enter in the keyword box. Returns at once; the workers search one after another.
void start_search(App& app);
void start_search(App& app, const WorkerRoutine& routine);

// The worker as the window runs it: keyword and page count from the window, each result
// appended to FullResultList and counted in CountLabel, the notice kept up to date.
void search_in_window(App& app, Text parameter);

// AllServicesBox was clicked: every service box and OtherSitesBox take its ticked state.
void select_all_services(App& app);

}  // namespace tolvani
