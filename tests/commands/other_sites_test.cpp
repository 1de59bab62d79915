#include "commands/other_sites.h"

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/lifecycle.h"
#include "base/files.h"
#include "settings/settings_file.h"
#include "tests/commands/results_fixture.h"

namespace tolvani::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace fs = std::filesystem;

class OtherSitesTest : public ResultsTest {
  protected:
    OtherSitesTest() {
        // The window, while open, shows what the test types and presses 确定 if asked.
        desktop.on_load_window = [this](WindowId) {
            on_other_sites_window_created(app.ui(), app.other_sites());
            shown_text = app.ui().text(ControlId::SitesBox);
            if (!typed) return;
            app.ui().set_text_from_view(ControlId::SitesBox, *typed);
            save_other_sites(app.ui(), app.other_sites());
        };
    }

    // Ticks 选择框1, which opens the window; the user types and presses 确定 (or, with
    // no text, closes it with the close box).
    void open_and_type(std::optional<Text> text) {
        typed = std::move(text);
        app.ui().set_checked_from_view(ControlId::OtherSitesBox, true);
        open_other_sites_window(app.ui());
    }

    void expect_failed_save(const std::string& words) const {
        ASSERT_EQ(desktop.messages().size(), 1u);
        EXPECT_EQ(desktop.messages()[0].text, G("保存失败：" + words + "\r\n" + settings().string()));
        EXPECT_THAT(desktop.destroyed_windows(), IsEmpty());
        EXPECT_EQ(app.ui().text(ControlId::SitesBox), "new");  // the text as typed
        // Serves this session all the same.
        EXPECT_EQ(app.other_sites(), "new");
    }
    fs::path settings() const { return run_dir.path() / "_url_.txt"; }

    std::optional<Text> typed;
    Text shown_text;
};

TEST_F(OtherSitesTest, SavedTextIsStoredAsItsOwnBytesAndShownOnReopening) {
    app.set_other_sites("old.example");
    open_and_type(G("pan.quark.cn;网盘.cn"));
    EXPECT_EQ(shown_text, "old.example");
    EXPECT_EQ(app.other_sites(), G("pan.quark.cn;网盘.cn"));
    EXPECT_EQ(read_file(settings()), G("pan.quark.cn;网盘.cn"));
    EXPECT_THAT(desktop.destroyed_windows(), ElementsAre(WindowId::OtherSites));
    EXPECT_TRUE(desktop.messages().empty());

    open_and_type(std::nullopt);  // reopened and closed with the close box
    EXPECT_EQ(shown_text, G("pan.quark.cn;网盘.cn"));
    EXPECT_EQ(app.ui().checked(ControlId::OtherSitesBox), true);
}

TEST_F(OtherSitesTest, AFinalSemicolonIsRefusedOnlyWhenItIsTheVeryLastCharacter) {
    ASSERT_TRUE(write_file(settings(), "a"));
    app.set_other_sites("a");
    open_and_type("a;b;");
    ASSERT_EQ(desktop.messages().size(), 1u);
    EXPECT_EQ(desktop.messages()[0].text, G("请不用分号结尾！"));
    EXPECT_EQ(desktop.messages()[0].caption, G("信息："));
    EXPECT_EQ(app.other_sites(), "a");
    EXPECT_EQ(read_file(settings()), "a");
    EXPECT_THAT(desktop.destroyed_windows(), IsEmpty());
    EXPECT_EQ(app.ui().text(ControlId::SitesBox), "a;b;");  // the text as typed

    for (const Text& accepted : {Text("a;b; "), Text("a;b;\r\n"), Text("")}) {
        open_and_type(accepted);
        EXPECT_EQ(app.other_sites(), accepted);
        EXPECT_EQ(read_file(settings()), accepted);
        EXPECT_TRUE(fs::exists(settings()));
    }
    EXPECT_EQ(desktop.destroyed_windows().size(), 3u);
}

TEST_F(OtherSitesTest, LineBreaksAreStoredAsCrLfAndStayInsideOneEntry) {
    open_and_type("a.com\nb.com\r\nc.com");
    EXPECT_EQ(app.other_sites(), "a.com\r\nb.com\r\nc.com");
    EXPECT_EQ(read_file(settings()), "a.com\r\nb.com\r\nc.com");
}

TEST_F(OtherSitesTest, UntickingOpensNothingAndTheCloseBoxSavesNothing) {
    app.set_other_sites("keep");
    app.ui().set_checked_from_view(ControlId::OtherSitesBox, false);
    open_other_sites_window(app.ui());
    EXPECT_THAT(desktop.loaded_windows(), IsEmpty());

    open_and_type(std::nullopt);
    EXPECT_THAT(desktop.loaded_windows(), ElementsAre(WindowId::OtherSites));
    EXPECT_EQ(app.other_sites(), "keep");
    EXPECT_FALSE(fs::exists(settings()));
}

TEST_F(OtherSitesTest, AFailedSaveInAReadOnlyFolderKeepsTheWindowOpenAndTheOldFile) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    ASSERT_TRUE(write_file(settings(), "old"));
    ASSERT_EQ(chmod(run_dir.path().c_str(), 0555), 0);
    open_and_type("new");
    chmod(run_dir.path().c_str(), 0755);
    EXPECT_EQ(read_file(settings()), "old");
    expect_failed_save("没有权限");
}

// A file the program could not take is never written over: it is kept as _url_.txt.bak,
// byte for byte, when the user saves new sites; when even that fails, nothing is written.
TEST_F(OtherSitesTest, AFileThatWasNotTakenIsKeptAsideWhenNewSitesAreSaved) {
    const std::string many(kMaxOtherSites, ';');
    for (const std::string& contents :
         {std::string("a;\0b", 4), std::string("a\xff"), many, std::string(kMaxOtherSitesBytes + 1, 'x')}) {
        ASSERT_TRUE(write_file(settings(), contents));
        EXPECT_NE(read_other_sites(settings()).problem, SitesProblem::None);
        open_and_type("new");
        EXPECT_EQ(read_file(settings()), "new");
        EXPECT_EQ(read_file(run_dir.path() / "_url_.txt.bak"), contents);
    }
    EXPECT_TRUE(desktop.messages().empty());

    // A folder in the file's place goes aside whole.
    fs::remove(settings());
    ASSERT_TRUE(fs::create_directories(settings() / "inside"));
    open_and_type("new");
    EXPECT_TRUE(fs::is_directory(run_dir.path() / "_url_.txt.bak" / "inside"));
    EXPECT_EQ(read_file(settings()), "new");
}

// At start: a file that is not taken leaves no extra sites, the notice line says why, and
// the file stays as it is.
TEST_F(OtherSitesTest, AFileThatIsNotTakenAtStartIsSaidAndLeftAsItIs) {
    struct Case {
        std::string contents;
        std::string said;
    };
    const Case cases[] = {
        {std::string(kMaxOtherSitesBytes + 1, 'x'), "超过 1 MB"},
        {Text(kMaxOtherSites, ';'), "超过 1000 个网址"},
        {std::string("a\0b", 3), "含有无效字节"},
        {"a\x81", "含有无效字节"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(write_file(settings(), c.contents));
        app.set_other_sites("before");
        on_main_window_created(app);
        EXPECT_EQ(app.other_sites(), "");
        EXPECT_EQ(
            app.ui().text(ControlId::NoticeLabel),
            G("其他网盘设置 _url_.txt " + c.said + "，本次未用；保存新网址时原文件改名为 _url_.txt.bak"));
        EXPECT_EQ(read_file(settings()), c.contents);
        EXPECT_FALSE(fs::exists(run_dir.path() / "_url_.txt.bak"));
    }
    fs::remove(settings());
    fs::create_directory(settings());
    on_main_window_created(app);
    EXPECT_EQ(
        app.ui().text(ControlId::NoticeLabel),
        G("其他网盘设置 _url_.txt 无法读取（同名的文件夹占着这个位置），本次未用；保存新网址时原文件改名为 "
          "_url_.txt.bak"));
    EXPECT_TRUE(fs::is_directory(settings()));

    // A file within the limits is taken as it is.
    fs::remove(settings());
    ASSERT_TRUE(write_file(settings(), Text(kMaxOtherSites - 1, ';') + "x"));
    on_main_window_created(app);
    EXPECT_EQ(app.other_sites(), Text(kMaxOtherSites - 1, ';') + "x");
}

TEST_F(OtherSitesTest, WhenTheOldFileCannotBeKeptAsideNothingIsWritten) {
    // The place it would be kept in is a folder of the user's.
    ASSERT_TRUE(fs::create_directories(run_dir.path() / "_url_.txt.bak" / "inside"));
    ASSERT_TRUE(write_file(settings(), std::string("\0", 1)));
    open_and_type("new");
    EXPECT_EQ(read_file(settings()), std::string("\0", 1));
    expect_failed_save("同名的文件夹占着这个位置");
}

TEST_F(OtherSitesTest, TooManySitesAreNotSaved) {
    ASSERT_TRUE(write_file(settings(), "old"));
    open_and_type(Text(kMaxOtherSites, ';') + "x");
    ASSERT_EQ(desktop.messages().size(), 1u);
    EXPECT_EQ(desktop.messages()[0].text, G("保存失败：网址太多，最多 1000 个"));
    EXPECT_THAT(desktop.destroyed_windows(), IsEmpty());
    EXPECT_EQ(read_file(settings()), "old");
}

}  // namespace
}  // namespace tolvani::test
