#pragma once
// Judging one link by the title of its page, and finding out which code page the result
// pages are written in. Neither knows of the window: the window's checks and the command
// line both use them.

#include <optional>
#include <string_view>

#include "state/result.h"

namespace tolvani {

enum class PageEncoding { Gbk, Utf8 };

// What a probed page declares between "charset" and "<title" (case matched).
enum class DeclaredEncoding { Utf8, Gbk, Neither };

// Fetches url's page and reads its declaration; nullopt when the calling thread was asked
// to stop, so a page cut short is never judged.
std::optional<DeclaredEncoding> probe_encoding(std::string_view url);

// Exists, or Gone when the page's title contains "链接不存在". The page is read as
// URL-encoded text in the given code page.
LinkState link_state(std::string_view url, PageEncoding encoding);

}  // namespace tolvani
