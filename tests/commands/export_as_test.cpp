// "导出为…": the list on view as CSV and JSON Lines that other programs read back whole.
#include "commands/export_as.h"

#include <gmock/gmock.h>

#include "base/files.h"
#include "commands/export.h"
#include "commands/result_commands.h"
#include "results/row_formats.h"
#include "tests/commands/results_fixture.h"
#include "tests/support/read_back.h"

namespace tolvani::test {
namespace {

using ::testing::ElementsAre;
namespace fs = std::filesystem;

class ExportAsTest : public ResultsTest {
  protected:
    ExportAsTest() {
        // A title CSV must quote (comma, quote, line break), one outside GBK, one a
        // spreadsheet would take for a formula, one with a terminal's escape.
        add({"1", G("电影, \"合集\"\n第二行"), "https://pan.baidu.com/s/1a", "1", "", "ab12", G("百度网盘"),
             "1", G("百度网盘 第1页"), ""});
        add({"2", G("表情 ?"), "https://pan.baidu.com/s/2b", "", "", "", G("百度网盘、华为网盘"), "3", "",
             "表情 😀 𠀀"});
        add({"3", "=HYPERLINK(\"http://x\")", "http://h/3?a=1&b=2", "2", "", "", "h", "1", "", ""});
        add({"4", G("标题\x1b[31m红"), "http://h/4", "", "", "", "h", "1", "", ""});
    }
    void add(ResultRow row) { app.ui().append_row(ControlId::FullResultList, std::move(row)); }

    // The fields the list shows for each row: UTF-8, the title whole.
    std::vector<std::vector<std::string>> list_fields() const {
        std::vector<std::vector<std::string>> rows;
        for (const ResultRow& r : app.ui().rows(shown_list_id()))
            rows.push_back({gbk_to_utf8(r.number), display_title(r), gbk_to_utf8(r.link), r.code,
                            gbk_to_utf8(r.sources), r.times, r.link_state});
        return rows;
    }
    ControlId shown_list_id() const {
        return app.ui().visible(ControlId::FullResultList) ? ControlId::FullResultList
                                                           : ControlId::FilteredResultList;
    }
    fs::path export_to(std::string_view name, ExportFormat format) {
        const fs::path file = run_dir.path() / name;
        desktop.export_choice = ExportChoice{file, format};
        export_as(app.ui());
        return file;
    }
};

TEST_F(ExportAsTest, CsvReadsBackWithEveryFieldOfTheList) {
    const fs::path file = export_to("out.csv", ExportFormat::Csv);
    const Bytes bytes = read_file(file);
    ASSERT_EQ(bytes.substr(0, 3), kUtf8Bom);
    const auto records = read_back_csv(file);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 5u);
    EXPECT_THAT(records->front(), ElementsAre("序号", "名称", "地址", "提取码", "来源", "次数", "存在"));
    auto expected = list_fields();
    // What CSV cannot carry safely: a formula is kept from running, an escape from a terminal.
    expected[2][1] = "'" + expected[2][1];
    expected[3][1] = "标题\xEF\xBF\xBD[31m红";
    EXPECT_EQ(std::vector(records->begin() + 1, records->end()), expected);
    EXPECT_EQ((*records)[2][1], "表情 😀 𠀀");  // nothing lost to GBK
    ASSERT_EQ(desktop.messages().size(), 1u);
    EXPECT_EQ(desktop.messages()[0].text, G("导出成功！"));
    EXPECT_THAT(desktop.suggested_exports(), ElementsAre(run_dir.path() / "_导出.csv"));
}

TEST_F(ExportAsTest, JsonLinesReadBackWithEveryFieldOfTheList) {
    const fs::path file = export_to("out.jsonl", ExportFormat::JsonLines);
    const auto records = read_back_json_lines(file);
    ASSERT_TRUE(records);
    EXPECT_EQ(*records, list_fields());
}

TEST_F(ExportAsTest, TheFilteredListIsExportedWhenItIsOnView) {
    app.ui().set_text_from_view(ControlId::FilterBox, G("来源:华为网盘"));
    filter_results(app.ui());
    ASSERT_FALSE(app.ui().visible(ControlId::FullResultList));
    const auto records = read_back_json_lines(export_to("filtered.jsonl", ExportFormat::JsonLines));
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 1u);
    EXPECT_EQ((*records)[0][1], "表情 😀 𠀀");
    EXPECT_EQ((*records)[0][0], "1");  // numbered within the filtered list
}

TEST_F(ExportAsTest, GbkTextIsTheSameFileAsTheExportOfBothLists) {
    const fs::path file = export_to("both.txt", ExportFormat::GbkText);
    EXPECT_EQ(read_file(file), export_text(app.ui()));
}

TEST_F(ExportAsTest, CancellingWritesNothingAndAFailedWriteKeepsTheOldFile) {
    desktop.export_choice.reset();
    export_as(app.ui());
    EXPECT_TRUE(desktop.messages().empty());

    // The chosen name is a folder: nothing is written, and the failure is said.
    const fs::path folder = run_dir.path() / "taken.csv";
    fs::create_directory(folder);
    export_to("taken.csv", ExportFormat::Csv);
    EXPECT_TRUE(fs::is_directory(folder));
    ASSERT_EQ(desktop.messages().size(), 1u);
    EXPECT_EQ(gbk_to_utf8(desktop.messages()[0].text).rfind("导出失败：", 0), 0u);
}

}  // namespace
}  // namespace tolvani::test
