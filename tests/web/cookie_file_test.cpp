// Cookies kept between runs through the cookie file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "base/files.h"
#include "tests/support/temp_dir.h"
#include "web/cookie_file.h"
#include "web/cookie_store.h"
#include "web/internet.h"

namespace tolvani {
namespace {

// A fixed clock for every load and save: it lies below the 1900000000 expiry of the file lines
// here, which stay live, and above the 1000 of the expired one.
constexpr std::time_t kNow = 1'800'000'000;

// Whether the store holds a cookie of that name, found as a whole tab-bounded field of a line, so
// good does not match inside a longer name.
bool holds(std::string_view name) {
    const auto lines = CookieStore::instance().cookies();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(std::string("\t") + std::string(name) + "\t") != std::string::npos;
    });
}

// Saving keeps the cookie with an expiry and drops the one without; clearing the store and loading
// the file again plays the part of the next run.
TEST(CookieFile, PersistentCookiesSurviveARestart) {
    test::TempDir dir;
    const auto file = dir.path() / "sub" / "cookies.txt";
    CookieStore::instance().clear();
    internet_set_cookie("http://a.example", "keep", "1; expires=Wed, 01 Jan 2031 00:00:00 GMT; path=/");
    internet_set_cookie("http://a.example", "session", "2; path=/");
    // The folder is made here only to put an older, world-readable file in the way before the
    // first save.
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(write_file(file, "old, readable by all"));
    std::filesystem::permissions(file, std::filesystem::perms(0644));
    ASSERT_TRUE(save_cookie_file(file, kNow));
    // Cookies are private even where an older file was not.
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // The saved file holds the keep cookie's name and value side by side between tabs, and no
    // trace of the session cookie, which had no expiry.
    const Bytes saved = read_file(file);
    EXPECT_NE(saved.find("\tkeep\t1"), std::string::npos);
    EXPECT_EQ(saved.find("session"), std::string::npos);

    CookieStore::instance().clear();  // the next run starts empty
    EXPECT_FALSE(holds("keep"));
    // taken counts the cookies loaded: 1, the keep line alone.
    EXPECT_EQ(load_cookie_file(file, kNow).taken, 1);
    EXPECT_TRUE(holds("keep"));
    EXPECT_FALSE(holds("session"));
    // The store is one per process, so tests here clear it at the end as well.
    CookieStore::instance().clear();
}

TEST(CookieFile, TheFileIsWrittenAgainOnlyWhenItWouldChange) {
    test::TempDir dir;
    const auto file = dir.path() / "cookies.txt";
    // Inode of the path, or 0 when stat fails: the same inode after a save shows the file was left
    // in place, a different one that another file now stands at the path.
    const auto inode = [&file] {
        struct stat info {};
        return ::stat(file.c_str(), &info) == 0 ? info.st_ino : 0;
    };
    CookieStore::instance().clear();
    internet_set_cookie("http://a.example", "keep", "1; expires=Wed, 01 Jan 2031 00:00:00 GMT; path=/");
    ASSERT_TRUE(save_cookie_file(file, kNow));
    const auto first = inode();
    ASSERT_NE(first, 0u);
    ASSERT_TRUE(save_cookie_file(file, kNow));
    EXPECT_EQ(inode(), first);  // the same cookies: not replaced

    // Only the mode changes here; the bytes stay as saved.
    std::filesystem::permissions(file, std::filesystem::perms(0644));
    ASSERT_TRUE(save_cookie_file(file, kNow));
    EXPECT_NE(inode(), first);  // the same bytes, readable by others: made private again
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // Bytes changed in place, the length kept: written again.
    const Bytes saved = read_file(file);
    Bytes altered = saved;
    // find gives the tab before keep; +6 skips the tab, keep and the next tab to the value 1,
    // which becomes 9 with the length unchanged.
    altered[altered.find("\tkeep\t1") + 6] = '9';
    ASSERT_TRUE(write_file(file, altered));
    const auto altered_inode = inode();
    ASSERT_TRUE(save_cookie_file(file, kNow));
    EXPECT_NE(inode(), altered_inode);
    EXPECT_EQ(read_file(file), saved);

    // A link to a file that holds the same bytes privately: replaced by a file of its own.
    const auto elsewhere = dir.path() / "elsewhere.txt";
    // elsewhere keeps the saved bytes and the private mode; only the link at the path sets this
    // case apart.
    std::filesystem::rename(file, elsewhere);
    std::filesystem::create_symlink(elsewhere, file);
    ASSERT_TRUE(save_cookie_file(file, kNow));
    EXPECT_FALSE(std::filesystem::is_symlink(file));
    EXPECT_EQ(read_file(file), saved);

    const auto before_more = inode();
    internet_set_cookie("http://a.example", "more", "2; expires=Wed, 01 Jan 2031 00:00:00 GMT; path=/");
    ASSERT_TRUE(save_cookie_file(file, kNow));
    EXPECT_NE(inode(), before_more);
    EXPECT_NE(read_file(file).find("\tmore\t2"), std::string::npos);
    CookieStore::instance().clear();
}

TEST(CookieFile, DamagedOrExpiredLinesArePassedOver) {
    test::TempDir dir;
    const auto file = dir.path() / "cookies.txt";
    const std::string good = "b.example\tFALSE\t/\tFALSE\t1900000000\tgood\tv";
    using namespace std::string_literals;  // keeps the zero byte inside the text
    // After the comment, each line but good fails in its own way: no tabs, an expiry that is not a
    // number, a flag neither TRUE nor FALSE, an expiry below kNow, an empty domain, a zero byte
    // inside the value; good ends in CR LF, and four stray bytes without a newline close the file.
    ASSERT_TRUE(write_file(file,
                           "# comment\n"
                           "garbage without tabs\n"
                           "b.example\tFALSE\t/\tFALSE\tsoon\tbadexpiry\tv\n"
                           "b.example\tMAYBE\t/\tFALSE\t1900000000\tbadflag\tv\n"
                           "b.example\tFALSE\t/\tFALSE\t1000\texpired\tv\n"
                           "\tFALSE\t/\tFALSE\t1900000000\tnodomain\tv\n"
                           "b.example\tFALSE\t/\tFALSE\t1900000000\tzero\tv\0x\n"s +
                               good + "\r\n" + std::string("\xff\xfe\x00\x01", 4)));
    CookieStore::instance().clear();
    const CookieFileLoad load = load_cookie_file(file, kNow);
    // Only good is taken, and the load still reports Damaged for the rest.
    EXPECT_EQ(load.taken, 1);
    EXPECT_EQ(load.status.fault, FileFault::Damaged);
    EXPECT_TRUE(holds("good"));
    for (const char* name : {"badexpiry", "badflag", "expired", "nodomain", "zero"})
        EXPECT_FALSE(holds(name)) << name;
    // A missing file is not a fault: nothing is taken and the status tests true.
    const CookieFileLoad missing = load_cookie_file(dir.path() / "missing.txt", kNow);
    EXPECT_EQ(missing.taken, 0);
    EXPECT_TRUE(missing.status);
    CookieStore::instance().clear();
}

// A file that was not taken whole is kept as cookies.txt.bak, byte for byte, before a new
// one is written; one taken whole is simply replaced.
TEST(CookieFile, AFileNotTakenWholeIsKeptAsideBeforeTheSave) {
    const std::string good = "b.example\tFALSE\t/\tFALSE\t1900000000\tgood\tv\n";
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        FileFault fault;
    };
    const Case cases[] = {
        {"taken whole", [&](const auto& f) { write_file(f, good); }, FileFault::None},
        {"a damaged line", [&](const auto& f) { write_file(f, good + "not a cookie\n"); },
         FileFault::Damaged},
        {"invalid bytes", [&](const auto& f) { write_file(f, std::string("\xff\xfe\0\x01", 4)); },
         FileFault::Damaged},
        {"a folder", [](const auto& f) { std::filesystem::create_directories(f / "inside"); },
         FileFault::NotAFile},
        {"a pipe", [](const auto& f) { ::mkfifo(f.c_str(), 0600); }, FileFault::NotAFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const auto file = dir.path() / "cookies.txt";
        c.make(file);
        const bool regular = std::filesystem::is_regular_file(file);
        const Bytes before = read_file(file);
        CookieStore::instance().clear();
        EXPECT_EQ(load_cookie_file(file, kNow).status.fault, c.fault);
        internet_set_cookie("http://a.example", "new", "1; expires=Wed, 01 Jan 2031 00:00:00 GMT; path=/");
        // The save succeeds in every case, a folder or pipe at the path included.
        ASSERT_TRUE(save_cookie_file(file, kNow));
        EXPECT_NE(read_file(file).find("\tnew\t1"), std::string::npos);
        const auto aside = dir.path() / "cookies.txt.bak";
        // A file taken whole leaves no .bak; a damaged regular file is found there byte for byte;
        // a folder or pipe is found there as it was.
        if (c.fault == FileFault::None) {
            EXPECT_FALSE(std::filesystem::exists(aside));
        } else if (regular) {
            EXPECT_EQ(read_file(aside), before);
        } else {
            EXPECT_FALSE(std::filesystem::is_regular_file(aside));  // the folder or pipe itself
            EXPECT_TRUE(std::filesystem::exists(aside));
        }
    }
    CookieStore::instance().clear();
}

// Beyond the limits the first cookies are taken, and the file is not written over later.
// (How fast they load is measured in bench/cookie_load_bench.cpp.)
TEST(CookieFile, ManyCookiesAreBoundedAndTheFileKept) {
    test::TempDir dir;
    const auto file = dir.path() / "cookies.txt";
    std::string contents;
    // 100000 lines: every tenth, i = 0, 10, 20 and so on, is on .same.example, 10000 in all, so
    // both the total and the per-domain limit come into play.
    for (int i = 0; i < 100000; ++i) {
        // One domain for a tenth of them, the rest on domains of their own.
        const std::string domain = i % 10 == 0 ? ".same.example" : "h" + std::to_string(i) + ".example";
        contents += domain + "\tTRUE\t/\tFALSE\t1900000000\tc" + std::to_string(i) + "\tv\n";
    }
    ASSERT_TRUE(write_file(file, contents));
    CookieStore::instance().clear();
    const CookieFileLoad load = load_cookie_file(file, kNow);
    EXPECT_EQ(load.taken, kMaxCookies);
    EXPECT_EQ(load.status.fault, FileFault::TooLarge);
    const auto lines = CookieStore::instance().cookies();
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(kMaxCookies));
    // The .same.example lines taken stop at kMaxCookiesPerDomain, though a tenth of all lines
    // carry that domain.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("same.example") != std::string::npos; }),
              kMaxCookiesPerDomain);
    ASSERT_TRUE(save_cookie_file(file, kNow));
    // A load that was not whole leaves the original 100000 lines in cookies.txt.bak when the save
    // writes the new file.
    EXPECT_EQ(read_file(dir.path() / "cookies.txt.bak"), contents);
    CookieStore::instance().clear();

    // A file too large to be read is not read at all.
    ASSERT_TRUE(write_file(file, std::string(kMaxCookieFileBytes + 1, '#')));
    EXPECT_EQ(load_cookie_file(file, kNow).status.fault, FileFault::TooLarge);
}

}  // namespace
}  // namespace tolvani
