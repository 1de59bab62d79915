#include "commands/export.h"

#include "base/codepage.h"
#include "base/files.h"
#include "base/run_directory.h"
#include "base/text.h"
#include "commands/file_fault_text.h"

namespace tolvani {

namespace {

constexpr std::string_view kGap = "      ";  // six spaces between title and link
constexpr std::string_view kEntryEnd = "\r\n\r\n";

// The keyword is whatever the user typed: anything a file name cannot hold becomes "_",
// so the export always lands in the run directory itself, and a leading "." too. Done on the UTF-8 form,
// where an ASCII byte is always a character of its own.
std::string file_name_part(std::string_view utf8_keyword) {
    std::string name(utf8_keyword);
    for (char& c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos)
            c = '_';
    }
    // A name beginning with "." is hidden by file managers and ls: the export would seem
    // not to exist in the folder that opens.
    if (!name.empty() && name.front() == '.') name.front() = '_';
    return name;
}

// One consistent pass over the list, as it stands when the export begins.
void append_rows(Bytes& out, const ControlServices& ui, ControlId list) {
    ui.visit_rows(list, [&out](int, const SharedRow& row) {
        out += row.title();
        out += kGap;
        out += row.link();
        out += kEntryEnd;
    });
}

}  // namespace

std::filesystem::path export_path(const ControlServices& ui) {
    const Text keyword = bytes_to_text(ui.text(ControlId::KeywordBox));
    const std::string name = file_name_part(gbk_to_utf8(keyword)) + "_导出.txt";
    return run_directory() / std::filesystem::path(std::u8string(name.begin(), name.end()));
}

Bytes export_text(const ControlServices& ui) {
    Bytes text;
    append_rows(text, ui, ControlId::FullResultList);
    text += utf8_to_gbk("筛选后：");
    text += kEntryEnd;
    append_rows(text, ui, ControlId::FilteredResultList);
    return text;
}

void export_results(ControlServices& ui) {
    const Bytes text = export_text(ui);

    const std::filesystem::path path = export_path(ui);
    // Whole or not at all: a failed export leaves an earlier one with this name as it was.
    if (const FileStatus written = replace_file_atomically(path, text); !written) {
        ui.message_box(file_failure_message("导出失败", written));
        return;
    }
    ui.message_box(utf8_to_gbk("导出成功！"));
    select_in_file_manager(ui, path);
}

void select_in_file_manager(ControlServices& ui, const std::filesystem::path& path) {
    ui.show_in_file_manager(path);
}

}  // namespace tolvani
