#pragma once
#include <string_view>

#include "runtime/control_ids.h"

namespace tolvani {

struct App;

// The share host of each of the 22 services, index 1..22 (entry 0 unused), and the
// host that rewritten Baidu share links use.
std::string_view service_host(int index);  // "" outside 1..22
ControlId service_check_box(int index);    // ControlId::Count outside 1..22
inline constexpr std::string_view kBaiduShareHost = "pan.baidu.com";

// The web search engine's host; TOLVANI_SEARCH_HOST (host or host:port) replaces it,
// for tests and mirrors.
inline constexpr std::string_view kSearchEngineHost = "www.sogou.com";
std::string search_engine_host();

void fill_service_table(App& app);

}  // namespace tolvani
