#pragma once
// Tells the user how a search goes and how it went: progress and the end's one-line
// summary in NoticeLabel (the engine's verification page shows there too), and, in the
// count label's tooltip, what each searched service or site met.

#include <string>

#include "base/text.h"
#include "core/search_report.h"
#include "window/control_services.h"

namespace tolvani {

// The engine answered with its verification page instead of results: where the request
// ended, and the page as received (UTF-8, read up to its first zero byte).
bool is_verification_page(std::string_view final_url, std::string_view page);

// The page is the engine's result page: it lists results, or bears the engine's title
// (as its page for a keyword that matched nothing does).
bool is_result_page(std::string_view page);

// A new search: the usage hint and an empty tooltip come back.
void reset_search_notice(ControlServices& ui);

// After every page: the progress line (or the verification notice while that is the latest
// thing seen) and the tooltip. rows_found: the search's rows so far.
void update_search_notice(ControlServices& ui, const SearchReport& report, int pages, int rows_found);

// The search has ended on its own, or was stopped: the summary that stays until the next
// action, and the tooltip.
void show_search_summary(ControlServices& ui, const SearchReport& report);
void show_search_stopped(ControlServices& ui, const SearchReport& report, int rows_found);

Text verification_notice();  // GBK
// Why pages failed, as the window says it (GBK) and as the command line prints it.
Text problem_text(PageProblem problem, int http_status);
std::string problem_code(PageProblem problem, int http_status);

// The service's name, or the site (GBK).
Text target_name(const TargetReport& target);

}  // namespace tolvani
