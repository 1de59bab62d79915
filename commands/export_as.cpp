/*
 * Writes the list on view to a file and in a format the user picks. export_as asks the services
 * for a file and format, suggesting the "全部导出" path with a .csv extension, then builds the bytes
 * with export_bytes and replaces the file whole. It reports success or the failure's words in a
 * message box. The GBK text reuses export_text and so holds both lists, while CSV begins with a
 * UTF-8 byte order mark and a header line.
 */
#include "commands/export_as.h"

#include "base/codepage.h"
#include "base/files.h"
#include "commands/export.h"
#include "commands/file_fault_text.h"
#include "window/result_lists.h"

namespace tolvani {

namespace {

std::filesystem::path suggested_file(const ControlServices& ui) {
    std::filesystem::path path = export_path(ui);
    // For example, "abc_导出.txt" becomes "abc_导出.csv"; this is only the dialog's starting
    // suggestion.
    path.replace_extension(".csv");
    return path;
}

}  // namespace

Bytes export_bytes(const ControlServices& ui, ExportFormat format) {
    if (format == ExportFormat::GbkText) return export_text(ui);
    Bytes out;
    if (format == ExportFormat::Csv) {
        out += kUtf8Bom;
        out += csv_header();
    }
    // Only the list shown_list names is written here, not both lists as in the GBK text.
    ui.visit_rows(shown_list(ui), [&](int, const SharedRow& row) {
        if (format == ExportFormat::Csv)
            append_csv_row(out, row.unpack());
        else
            append_json_row(out, row.unpack());
    });
    return out;
}

void export_as(ControlServices& ui) {
    const std::optional<ExportChoice> choice = ui.choose_export_file(suggested_file(ui));
    // A cancelled dialog writes nothing and shows no message.
    if (!choice) return;
    // Whole or not at all: a failed export leaves a file of that name as it was.
    if (const FileStatus written = replace_file_atomically(choice->file, export_bytes(ui, choice->format));
        !written) {
        ui.message_box(file_failure_message("导出失败", written));
        return;
    }
    ui.message_box(utf8_to_gbk("导出成功！"));
}

}  // namespace tolvani
