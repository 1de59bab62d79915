/*
 * Turns a ResultRow into one CSV record or one JSON Lines object. Each GBK cell is converted to
 * UTF-8, and the title comes from display_title. CSV fields first have their controls replaced and
 * are then quoted and guarded against formulas. In JSON, numbers go through number_or_null and
 * texts through json_string.
 */
#include "results/row_formats.h"

#include "base/codepage.h"
#include "base/control_characters.h"
#include "base/json_text.h"

namespace tolvani {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// C0 but tab and line breaks, DEL, and C1 become U+FFFD; every other byte stays.
std::string without_controls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // utf8_unit_at gives each step's length, so a multi-byte character is copied whole and k
    // always lands on a unit boundary.
    for (std::size_t k = 0; k < text.size();) {
        const Utf8Unit unit = utf8_unit_at(text, k);
        const bool kept_control = unit.value == '\t' || unit.value == '\n' || unit.value == '\r';
        if (unit.kind == Utf8Unit::Kind::Control && !kept_control)
            out += kReplacement;
        else
            out.append(text, k, unit.length);
        k += unit.length;
    }
    return out;
}

void append_csv_field(std::string& out, std::string_view utf8) {
    const std::string text = without_controls(utf8);
    // The check runs after controls are replaced, and tab and CR survive that step, hence their
    // place in the list. For example, =SUM(A1) is written as "'=SUM(A1)".
    const bool formula =
        !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
    // A formula field is always quoted, so the added apostrophe sits inside the quotes.
    const bool quoted = formula || text.find_first_of(",\"\r\n") != std::string::npos;
    if (quoted) out += '"';
    if (formula) out += '\'';
    // Each quote is doubled: a"b is written as "a""b".
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    if (quoted) out += '"';
}

std::string number_or_null(std::string_view digits) {
    // Only a nonempty run of ASCII digits is written bare; "" or "12a" become null, so the JSON
    // value is never a bare word.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return "null";
    return std::string(digits);
}

}  // namespace

std::string csv_header() { return "序号,名称,地址,提取码,来源,次数,存在\r\n"; }

void append_csv_row(std::string& out, const ResultRow& row) {
    // The fields follow the csv_header order, where 存在 comes last even though it is the fourth
    // list column.
    const std::string fields[] = {
        gbk_to_utf8(row.number),  display_title(row),     gbk_to_utf8(row.link),      gbk_to_utf8(row.code),
        gbk_to_utf8(row.sources), gbk_to_utf8(row.times), gbk_to_utf8(row.link_state)};
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        if (i > 0) out += ',';
        append_csv_field(out, fields[i]);
    }
    out += "\r\n";
}

void append_json_row(std::string& out, const ResultRow& row) {
    out += "{\"number\":" + number_or_null(row.number);
    out += ",\"title\":" + json_string(display_title(row));
    out += ",\"link\":" + json_string(gbk_to_utf8(row.link));
    out += ",\"code\":" + json_string(gbk_to_utf8(row.code));
    out += ",\"source\":" + json_string(gbk_to_utf8(row.sources));
    out += ",\"found\":" + number_or_null(row.times);
    out += ",\"state\":" + json_string(gbk_to_utf8(row.link_state));
    out += "}\n";
}

}  // namespace tolvani
