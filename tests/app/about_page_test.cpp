#include "app/about_page.h"

#include <gtest/gtest.h>

#include "base/files.h"
#include "tests/support/temp_dir.h"

namespace tolvani {
namespace {

namespace fs = std::filesystem;

// The page beside the program wins (a build tree); otherwise the installed one under
// <prefix>/share/doc/tolvani; otherwise none, and the about button opens nothing.
TEST(AboutPage, FoundBesideTheProgramOrInItsInstalledDocumentation) {
    test::TempDir dir;
    const fs::path bin = dir.path() / "bin";
    fs::create_directories(bin);
    EXPECT_EQ(about_page_path(bin), fs::path());

    const fs::path installed = dir.path() / "share" / "doc" / "tolvani" / "about.html";
    fs::create_directories(installed.parent_path());
    ASSERT_TRUE(write_file(installed, "<html></html>"));
    EXPECT_EQ(about_page_path(bin), installed);

    ASSERT_TRUE(write_file(bin / "about.html", "<html></html>"));
    EXPECT_EQ(about_page_path(bin), bin / "about.html");
    EXPECT_EQ(about_page_path({}), fs::path());
}

}  // namespace
}  // namespace tolvani
