#pragma once
// Rows written out for other programs: CSV for spreadsheets and JSON Lines for scripts,
// both UTF-8 with every character of the title.

#include <string>
#include <string_view>

#include "results/result.h"

namespace tolvani {

// The forms an export can take.
enum class ExportFormat {
    Csv,        // UTF-8 with a byte-order mark, a header line, CR LF
    JsonLines,  // one JSON object a row
    GbkText,    // the program's own text file: titles and links of both lists, in GBK
};

// The byte-order mark that makes spreadsheet programs read a CSV file as UTF-8.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// "序号,名称,地址,提取码,来源,次数,存在" and CR LF.
std::string csv_header();
// The row as one CSV record (RFC 4180: fields with a comma, quote or line break quoted,
// quotes doubled), ended by CR LF. A field that a spreadsheet would take for a formula
// (beginning with "=", "+", "-", "@", a tab or CR) is written after a "'", so a hostile
// title cannot run anything in the spreadsheet that opens the file. Control characters
// other than tab and line breaks become U+FFFD: CSV has no way to escape them, and the
// command line prints it to terminals.
void append_csv_row(std::string& out, const ResultRow& row);

// The row as one JSON object and "\n": number (a number, or null), title, link, code,
// source, found (a number, or null) and state.
void append_json_row(std::string& out, const ResultRow& row);

}  // namespace tolvani
