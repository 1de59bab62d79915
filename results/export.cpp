#include "results/export.h"

#include "app/app_state.h"
#include "results/path_text.h"
#include "runtime/codepage.h"
#include "runtime/files.h"
#include "runtime/run_directory.h"
#include "runtime/text.h"

namespace tolvani {

namespace {

constexpr std::string_view kGap = "      ";  // six spaces between title and link
constexpr std::string_view kEntryEnd = "\r\n\r\n";

// The keyword is whatever the user typed: anything a file name cannot hold becomes "_",
// so the export always lands in the run directory itself. Done on the UTF-8 form, where
// an ASCII byte is always a character of its own.
std::string file_name_part(std::string_view utf8_keyword) {
    std::string name(utf8_keyword);
    for (char& c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos)
            c = '_';
    }
    return name;
}

void append_rows(Bytes& out, const std::vector<ResultRow>& rows) {
    for (const ResultRow& row : rows) {
        out += row[1];
        out += kGap;
        out += row[2];
        out += kEntryEnd;
    }
}

}  // namespace

std::filesystem::path export_path(const App& app) {
    const Text keyword = bytes_to_text(app.ui.text(ControlId::编辑框1));
    const std::string name = file_name_part(utf8(keyword)) + "_导出.txt";
    return run_directory() / std::filesystem::path(std::u8string(name.begin(), name.end()));
}

void export_results(App& app) {
    // Each list is read as one snapshot: its row count and its rows at the same moment,
    // even while a search or a link check is changing it.
    const std::vector<ResultRow> full = app.ui.rows(ControlId::超级列表框1);
    const std::vector<ResultRow> filtered = app.ui.rows(ControlId::超级列表框2);
    const Text separator = gbk("筛选后：");

    std::size_t size = separator.size() + kEntryEnd.size();
    for (const auto* rows : {&full, &filtered})
        for (const ResultRow& row : *rows)
            size += row[1].size() + row[2].size() + kGap.size() + kEntryEnd.size();
    Bytes text;
    text.reserve(size);
    append_rows(text, full);
    text += separator;
    text += kEntryEnd;
    append_rows(text, filtered);

    const std::filesystem::path path = export_path(app);
    if (!write_file(path, text)) {
        app.ui.message_box(gbk("导出失败：无法写入文件 ") + path_text(path));
        return;
    }
    app.ui.message_box(gbk("导出成功！"));
    select_in_file_manager(app, path);
}

void select_in_file_manager(App& app, const std::filesystem::path& path) {
    app.ui.show_in_file_manager(path);
}

}  // namespace tolvani
