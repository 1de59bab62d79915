#pragma once
// The search command: turns the ticked services and extra sites into one search, a run
// the user can stop, whose workers list their results in the full result list. A new
// search stops the one before it first: no row of an earlier search reaches the list
// once it has been emptied.

#include <functional>
#include <memory>
#include <vector>

#include "base/text.h"
#include "core/app.h"
#include "search/search_target.h"

namespace tolvani {

// One search as the user started it, fixed then: typing while it runs changes nothing
// until the next search.
struct SearchRequest {
    Text keyword;  // GBK
    int pages = 0;
    std::vector<SearchTarget> targets;  // in the order of the boxes, then the extra sites
};

// What each started worker thread runs with its target, in place of the window's worker
// (for tests).
using WorkerRoutine = std::function<void(App&, const SearchTarget&)>;

// "搜一搜" and Enter in the keyword box. Returns at once; the workers search one after another.
void start_search(App& app);
void start_search(App& app, const WorkerRoutine& routine);

// The stop control: stops the running search, keeping its rows, and says how far it got.
// False when no search was running.
bool stop_search(App& app);

// One worker as the window runs it, on the calling thread, as a search of its own beside
// the window's current one (any thread may call it): the keyword and page count as the
// boxes hold them now, each result appended to FullResultList, numbered from 1, and
// counted in CountLabel, the notice kept up to date. Returns what it met.
std::shared_ptr<const SearchReport> search_in_window(App& app, const SearchTarget& target);

// AllServicesBox was clicked: every service box and OtherSitesBox take its ticked state.
void select_all_services(App& app);

}  // namespace tolvani
