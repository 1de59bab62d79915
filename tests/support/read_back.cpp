/*
 * Turns an export file into rows by running Python's csv or json reader on it in a child python3
 * and splitting what that script prints: US (0x1F) between fields, RS (0x1E) after each record.
 * The script's exit status decides between rows and nullopt, so any exception Python raises on bad
 * UTF-8 or bad JSON comes back as nullopt.
 */
#include "tests/support/read_back.h"

#include "tests/support/run_program.h"

namespace tolvani::test {

namespace {

// Fields joined by US, records ended by RS: neither can stand in a field of ours.
constexpr const char* kReader = R"py(
import csv, json, sys
kind, path = sys.argv[1], sys.argv[2]
rows = []
if kind == 'csv':
    with open(path, newline='', encoding='utf-8-sig', errors='strict') as f:
        rows = list(csv.reader(f, strict=True))
else:
    def text(value):
        return '' if value is None else str(value)
    with open(path, encoding='utf-8', errors='strict') as f:
        for line in f.read().split('\n'):
            if line == '':
                continue
            o = json.loads(line)
            rows.append([text(o[k]) for k in ('number', 'title', 'link', 'code', 'source', 'found', 'state')])
out = sys.stdout.buffer
for r in rows:
    out.write('\x1f'.join(r).encode('utf-8') + b'\x1e')
)py";

std::optional<std::vector<std::vector<std::string>>> read_back(const char* kind,
                                                               const std::filesystem::path& file) {
    const ProgramRun run = run_program("/usr/bin/env", {"python3", "-c", kReader, kind, file.string()});
    // Any non-zero status gives nullopt, including -1 when python3 could not be started.
    if (run.status != 0) return std::nullopt;
    std::vector<std::vector<std::string>> rows;
    std::size_t start = 0;
    // Each RS closes one record, and the script ends every record with one. A record with n
    // separators gives n+1 fields: "a\x1fb\x1e" becomes the row {"a","b"}, and an empty record,
    // such as a blank CSV line, becomes a row holding one empty field.
    for (std::size_t end = run.out.find('\x1e'); end != std::string::npos;
         end = run.out.find('\x1e', start)) {
        std::vector<std::string> fields;
        const std::string record = run.out.substr(start, end - start);
        std::size_t from = 0;
        for (std::size_t sep = record.find('\x1f'); sep != std::string::npos;
             sep = record.find('\x1f', from)) {
            fields.push_back(record.substr(from, sep - from));
            from = sep + 1;
        }
        // The last field has no US after it, so it is taken here.
        fields.push_back(record.substr(from));
        rows.push_back(std::move(fields));
        start = end + 1;
    }
    return rows;
}

}  // namespace

std::optional<std::vector<std::vector<std::string>>> read_back_csv(const std::filesystem::path& file) {
    return read_back("csv", file);
}

std::optional<std::vector<std::vector<std::string>>> read_back_json_lines(const std::filesystem::path& file) {
    return read_back("jsonl", file);
}

}  // namespace tolvani::test
