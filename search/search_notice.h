#pragma once
// Tells the user why a search found little: the engine's verification page shows as a
// notice in place of the usage hint (标签5), and the count label's tooltip lists what each
// searched service or site met.

#include "runtime/text.h"

namespace tolvani {

struct App;

// The engine answered with its verification page instead of results.
bool is_verification_page(std::string_view final_url, std::string_view gbk_page);

// A new search: the usage hint and an empty tooltip come back.
void reset_search_notice(App& app);

// After every page: the notice while verification is the latest thing seen, the tooltip.
void update_search_notice(App& app);

Text verification_notice();  // GBK

}  // namespace tolvani
