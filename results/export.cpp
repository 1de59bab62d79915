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

// One consistent pass over the list, as it stands when the export begins.
void append_rows(Bytes& out, const ControlServices& ui, ControlId list) {
    ui.visit_rows(list, [&out](int, const ResultRow& row) {
        out += row[1];
        out += kGap;
        out += row[2];
        out += kEntryEnd;
    });
}

}  // namespace

std::filesystem::path export_path(const App& app) {
    const Text keyword = bytes_to_text(app.ui.text(ControlId::编辑框1));
    const std::string name = file_name_part(utf8(keyword)) + "_导出.txt";
    return run_directory() / std::filesystem::path(std::u8string(name.begin(), name.end()));
}

void export_results(App& app) {
    Bytes text;
    append_rows(text, app.ui, ControlId::超级列表框1);
    text += gbk("筛选后：");
    text += kEntryEnd;
    append_rows(text, app.ui, ControlId::超级列表框2);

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
