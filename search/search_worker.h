#pragma once
#include "runtime/text.h"

namespace tolvani {

struct App;

// Searches one service or extra site: waits for SearchLock, then fetches its result
// pages one by one and appends every result to 超级列表框1. Runs on its own thread.
void search_worker(App& app, Text parameter);

}  // namespace tolvani
