/*
 * Tests the plain-text export of the result lists. The file is named after the keyword box plus
 * "_导出.txt" inside the run directory. It holds the full list, a "筛选后：" separator and the filtered
 * list, with CRLF line ends. On success the user is told and the file is shown. On failure the
 * message names the cause after "导出失败：" and no file is shown.
 */
#include "commands/export.h"

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/files.h"
#include "commands/result_commands.h"
#include "tests/commands/results_fixture.h"

namespace tolvani::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace fs = std::filesystem;

class ExportTest : public ResultsTest {
  protected:
    void set_keyword(std::string_view keyword) {
        app.ui().set_text_from_view(ControlId::KeywordBox, keyword);
    }
    // The name is given in UTF-8 and passed as a u8string, so the path keeps its Chinese
    // characters whatever the narrow encoding is.
    fs::path file(std::string_view utf8_name) const {
        return run_dir.path() / fs::path(std::u8string(utf8_name.begin(), utf8_name.end()));
    }
    // Checks everything a failed export must leave: no regular file at the path (a folder may
    // stand there), exactly one message with the cause, and no file manager opened.
    void expect_failed_export(const fs::path& path, const std::string& words) const {
        EXPECT_FALSE(fs::is_regular_file(path));
        ASSERT_EQ(desktop.messages().size(), 1u);
        EXPECT_EQ(desktop.messages()[0].text, G("导出失败：" + words));
        EXPECT_THAT(desktop.shown_files(), IsEmpty());
    }
    std::vector<fs::path> files_in_run_dir() const {
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(run_dir.path()))
            files.push_back(entry.path());
        return files;
    }
};

TEST_F(ExportTest, EmptyListsGiveOnlyTheSeparatorAndTheFileIsShown) {
    set_keyword(G("电影"));
    export_results(app.ui());
    const fs::path path = file("电影_导出.txt");
    EXPECT_EQ(read_file(path), G("筛选后：") + "\r\n\r\n");
    // The separator is four GBK characters of two bytes each (8 bytes) plus two CRLFs (4 bytes),
    // 12 in all, which pins the text to GBK rather than UTF-8.
    EXPECT_EQ(read_file(path).size(), 12u);
    ASSERT_EQ(desktop.messages().size(), 1u);
    EXPECT_EQ(desktop.messages()[0].text, G("导出成功！"));
    EXPECT_EQ(desktop.messages()[0].caption, G("信息："));
    EXPECT_THAT(desktop.shown_files(), ElementsAre(path));
}

TEST_F(ExportTest, BothListsAreWrittenWhateverIsShownAndAFilterSurvivesANewSearch) {
    add_row(ControlId::FullResultList, G("电影  合集 "), "https://pan.baidu.com/s/1", "1");
    add_row(ControlId::FullResultList, G("音乐"), "https://pan.baidu.com/s/2");
    app.ui().set_text_from_view(ControlId::FilterBox, G("音乐"));
    filter_results(app.ui());
    // A new search empties and shows the full list but leaves the filtered one alone.
    app.ui().delete_all_rows(ControlId::FullResultList);
    app.ui().set_visible(ControlId::FullResultList, true);
    app.ui().set_visible(ControlId::FilteredResultList, false);
    add_row(ControlId::FullResultList, "new", "https://x/1");
    set_keyword("k");

    export_results(app.ui());
    // Each row is its title, six spaces and its link, then a blank line. The full list comes
    // first, then the separator, then the filtered list kept from before the new search.
    EXPECT_EQ(read_file(file("k_导出.txt")), "new      https://x/1\r\n\r\n" + G("筛选后：") + "\r\n\r\n" +
                                                 G("音乐") + "      https://pan.baidu.com/s/2\r\n\r\n");

    // Exporting again replaces the file whole; titles with spaces are written unchanged.
    app.ui().delete_all_rows(ControlId::FilteredResultList);
    app.ui().delete_all_rows(ControlId::FullResultList);
    add_row(ControlId::FullResultList, G("电影  合集 "), "l");
    export_results(app.ui());
    EXPECT_EQ(read_file(file("k_导出.txt")),
              G("电影  合集 ") + "      l\r\n\r\n" + G("筛选后：") + "\r\n\r\n");
}

TEST_F(ExportTest, KeywordsCannotLeaveTheRunDirectory) {
    struct Case {
        std::string keyword;  // GBK
        std::string file;     // UTF-8
    };
    // Worked trace for "../../etc/x": each '/' becomes '_', and so does the leading '.', giving
    // "_._.._etc_x"; the inner dots stay as they are.
    const Case cases[] = {
        {"", "_导出.txt"},
        {"../../etc/x", "_._.._etc_x_导出.txt"},
        {".hidden", "_hidden_导出.txt"},  // a leading dot would hide the file
        {"a\\b:c*d?e\"f<g>h|i\tj", "a_b_c_d_e_f_g_h_i_j_导出.txt"},
        {G("/电影 2024/"), "_电影 2024__导出.txt"},
        {G("億|"), "億__导出.txt"},  // the second byte of 億 is 0x5C, a backslash on its own
    };
    for (const Case& c : cases) {
        set_keyword(c.keyword);
        EXPECT_EQ(export_path(app.ui()), file(c.file)) << c.file;
        export_results(app.ui());
        EXPECT_EQ(read_file(file(c.file)), G("筛选后：") + "\r\n\r\n") << c.file;
    }
    // Every file must sit directly in the run directory, and the count shows that each keyword
    // gave its own file, none overwriting another.
    for (const fs::path& p : files_in_run_dir()) EXPECT_EQ(p.parent_path(), run_dir.path()) << p;
    EXPECT_EQ(files_in_run_dir().size(), std::size(cases));
}

TEST_F(ExportTest, AReadOnlyRunDirectoryIsReportedAndOpensNoFileManager) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    set_keyword("k");
    ASSERT_EQ(chmod(run_dir.path().c_str(), 0555), 0);
    export_results(app.ui());
    // The mode is restored before the checks, because a failing ASSERT in them would return early
    // and leave the folder unwritable.
    chmod(run_dir.path().c_str(), 0755);
    expect_failed_export(file("k_导出.txt"), "没有权限");
}

TEST_F(ExportTest, ANameTakenByAFolderIsReportedAndOpensNoFileManager) {
    set_keyword("k");
    // A folder with the export's name makes the write fail even with full permissions; it is not a
    // regular file, so the helper's first check still holds.
    ASSERT_TRUE(fs::create_directory(file("k_导出.txt")));
    export_results(app.ui());
    expect_failed_export(file("k_导出.txt"), "同名的文件夹占着这个位置");
}

}  // namespace
}  // namespace tolvani::test
