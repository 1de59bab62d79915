#pragma once
// What the window says when a file could not be read or written.

#include <string>

#include "base/file_status.h"
#include "base/text.h"
#include "settings/settings_file.h"

namespace tolvani {

// Why, in a few words (UTF-8): "磁盘已满" for a full disk, the system's own words for a
// failure the program has no words of its own for.
std::string file_fault_words(const FileStatus& status);

// heading (UTF-8, such as "导出失败") + "：" + the words, as GBK text for a message box.
Text file_failure_message(std::string_view heading, const FileStatus& status);

// The notice line's text when the extra-sites file was not taken (GBK); "" when it was.
Text other_sites_notice(const OtherSitesFile& file);

}  // namespace tolvani
