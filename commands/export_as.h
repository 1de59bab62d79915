#pragma once
// "导出为…": the list on view written where the user chooses, as CSV, JSON Lines or the
// program's own GBK text.

#include <filesystem>

#include "base/text.h"
#include "results/row_formats.h"
#include "window/control_services.h"

namespace tolvani {

// The file's bytes: CSV and JSON Lines hold the rows of the list on view, with every
// column; the GBK text is the one "全部导出" writes.
Bytes export_bytes(const ControlServices& ui, ExportFormat format);

// Asks where to, writes the file whole (or leaves the old one as it was) and says how it went.
void export_as(ControlServices& ui);

}  // namespace tolvani
