// The main window's created event: the extra sites come from _url_.txt in the run
// directory, and the service table is filled.
#include "app/lifecycle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "base/files.h"
#include "core/app.h"
#include "tests/support/temp_dir.h"

namespace tolvani {
namespace {

TEST(MainWindowCreated, ExtraSitesAreTheSettingsFileUpToItsFirstZeroByte) {
    struct Case {
        const char* name;
        std::optional<std::string> file;  // nullopt: no file
        Text sites;
    };
    const Case cases[] = {
        {"two sites", "a;b", "a;b"},
        {"final separator kept", "a;b;", "a;b;"},
        {"line breaks kept", "a;\r\nb", "a;\r\nb"},
        {"no file", std::nullopt, ""},
        {"empty file", "", ""},
        // A zero byte is no part of a typed text: the file is damaged, and not taken.
        {"zero byte", std::string("a\0b", 3), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir run_dir;
        ::setenv("TOLVANI_RUN_DIR", run_dir.path().c_str(), 1);
        if (c.file) {
            ASSERT_TRUE(write_file(run_dir.path() / "_url_.txt", *c.file));
        }
        App app;
        app.set_other_sites("left over");
        on_main_window_created(app);
        ::unsetenv("TOLVANI_RUN_DIR");
        EXPECT_EQ(app.other_sites(), c.sites);
        EXPECT_EQ(app.service_box(1), ControlId::BaiduBox);
        EXPECT_EQ(app.service_box(22), ControlId::GooddiskBox);
    }
}

}  // namespace
}  // namespace tolvani
