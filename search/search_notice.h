#pragma once
// Tells the user why a search found little: the engine's verification page shows as a
// notice in place of the usage hint (NoticeLabel), and the count label's tooltip lists
// what each searched service or site met.

#include "base/text.h"
#include "state/control_services.h"
#include "state/search_report.h"

namespace tolvani {

// The engine answered with its verification page instead of results: where the request
// ended, and the page as received (UTF-8, read up to its first zero byte).
bool is_verification_page(std::string_view final_url, std::string_view page);

// A new search: the report is emptied, the usage hint and an empty tooltip come back.
void reset_search_notice(ControlServices& ui, SearchReport& report);

// After every page: the notice while verification is the latest thing seen, the tooltip.
void update_search_notice(ControlServices& ui, const SearchReport& report);

Text verification_notice();  // GBK

}  // namespace tolvani
