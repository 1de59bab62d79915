// What the main window remembers between runs: read back as written, made valid whatever
// the file holds, and taken back by the window (services, pages, size, place, columns).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "app/qt/main_window.h"
#include "app/qt/window_memory.h"
#include "base/files.h"
#include "core/app.h"
#include "tests/app/qt/main_window_fixture.h"
#include "tests/support/file_faults.h"
#include "tests/support/qt_test_helpers.h"
#include "tests/support/temp_dir.h"
#include "window/qt/qt_desktop_services.h"
#include "window/qt/result_list_view.h"

namespace tolvani {
namespace {

// The least window size handed to every read and fit: a saved width of 100 comes back as 681.
constexpr QSize kLeast(681, 505);
// Index of the title column, the one whose width grows and shrinks with the window in the run
// tests below.
constexpr int kTitle = static_cast<int>(ResultColumn::Title);

// Two screens side by side, the second one lower and narrower.
const std::vector<QRect> kScreens = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};

// The settings file of a test, config/tolvani.ini under its temporary folder.
QString file_in(const test::TempDir& dir) {
    return QString::fromStdString((dir.path() / "config" / "tolvani.ini").string());
}

// The config folder is created first. A failed write stops only this helper, though gtest still
// records it as fatal.
void write_raw(const QString& file, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(file.toStdString()).parent_path());
    ASSERT_TRUE(write_file(file.toStdString(), bytes));
}

// A fixed seed gives the same bytes on every run, so a failing case repeats; each value keeps only
// its low byte.
std::string random_bytes(std::size_t n) {
    std::mt19937 generator(20240611);
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(generator() & 0xFF);
    return bytes;
}

// What a read yields when the file gives nothing usable: every field at its default, with the size
// raised to the least.
WindowMemory defaults() {
    WindowMemory memory;
    memory.size = kLeast;
    return memory;
}

TEST(WindowMemoryTest, FileLivesInTheUsersConfigurationFolder) {
    test::TempDir dir;
    // XDG_CONFIG_HOME is pointed at a temporary folder and afterwards restored, or removed if it
    // was unset or empty before.
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(dir.path().string()));
    EXPECT_EQ(window_memory_file(), QString::fromStdString(dir.path().string()) + "/tolvani/tolvani.ini");
    if (previous.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", previous);
}

TEST(WindowMemoryTest, ReadsBackWhatWasWrittenEvenOverADamagedFile) {
    test::TempDir dir;
    const QString file = file_in(dir);
    // The file starts as noise, so the write must replace it whole rather than mend it.
    write_raw(file, random_bytes(4096));
    WindowMemory memory;
    memory.place = QPoint(1980, 40);  // on the second screen
    memory.size = QSize(1100, 700);
    memory.maximized = true;
    memory.columns[0] = {{50, 700, 250, 60, 70, 100, 50}};
    // The array counts from zero here, while the file counts services from one: services=3 in a
    // later test sets index 2.
    memory.services[0] = memory.services[11] = memory.services[21] = true;
    memory.other_sites = true;
    memory.pages = 12;
    ASSERT_TRUE(write_window_memory(file, memory));
    EXPECT_EQ(read_window_memory(file, kLeast, kScreens), memory);

    WindowMemory nothing_ticked = defaults();  // an empty list of services is none, not a fault
    ASSERT_TRUE(write_window_memory(file, nothing_ticked));
    EXPECT_EQ(read_window_memory(file, kLeast, kScreens), nothing_ticked);
}

// A write that fails (a full disk, a file that may not grow) leaves the old file byte for
// byte, and nothing beside it.
TEST(WindowMemoryTest, AFailedWriteLeavesTheOldFile) {
    // Each pass makes the write fail its own way: a filled tmpfs, or a FileSizeLimit(4) held only
    // around the failing write.
    for (const bool full_disk : {true, false}) {
        SCOPED_TRACE(full_disk ? "full disk" : "size limit");
        test::TempDir dir;
        std::optional<test::FullDisk> disk;
        if (full_disk && !disk.emplace().mounted()) continue;  // no right to mount a tmpfs here
        const std::filesystem::path folder = disk ? disk->path() : dir.path();
        const QString file = QString::fromStdString((folder / "tolvani.ini").string());
        WindowMemory before = defaults();
        before.pages = 7;
        ASSERT_TRUE(write_window_memory(file, before));
        const Bytes old = read_file(file.toStdString());
        // The disk is filled only after the first write, so the old file exists before the failing
        // one.
        if (disk) disk->fill();
        WindowMemory after = before;
        after.pages = 9;
        {
            // The limit lives only in this block, so the reads that follow are not held by it.
            std::optional<test::FileSizeLimit> limit;
            if (!disk) limit.emplace(4);
            EXPECT_FALSE(write_window_memory(file, after));
        }
        EXPECT_EQ(read_file(file.toStdString()), old);
        EXPECT_EQ(read_window_memory(file, kLeast, kScreens), before);
        // No half-written or temporary file may stay beside the old one; .filler is what filling
        // the disk leaves.
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            EXPECT_TRUE(entry.path().filename() == "tolvani.ini" || entry.path().filename() == ".filler")
                << entry.path();
    }
}

TEST(WindowMemoryTest, UnusableFilesGiveTheDefaults) {
    struct Case {
        const char* what;
        std::string bytes;
        bool unreadable;  // nothing of ours in it: the window says so and keeps it aside
    };
    // The file of wrong kinds still holds keys this program writes, so it is not unreadable; each
    // bad value simply falls back to its default.
    const Case cases[] = {
        {"random bytes", random_bytes(4096), true},
        {"empty", "", true},
        {"values of the wrong kind",
         "[window]\nx=left\ny=@Rect(1 2 3 4)\nwidth=wide\nheight=1.5e3\nmaximized=maybe\n"
         "[lists]\nfull_columns=1, 2\nfiltered_columns=45, a, 200, 45\n"
         "[search]\nservices=0, 23, x, -1\nother_sites=2\nall_services=yes\npages=many\n",
         false},
        {"keys of another program", "[General]\ngeometry=@ByteArray(\\x1\\xd9\\xd0\\xcb)\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        write_raw(file_in(dir), c.bytes);
        WindowMemory read = read_window_memory(file_in(dir), kLeast, kScreens);
        EXPECT_EQ(read.unreadable, c.unreadable);
        // Cleared so that the remaining fields can be compared with defaults() as a whole.
        read.unreadable = false;
        EXPECT_EQ(read, defaults());
    }
    test::TempDir dir;
    // A missing file also gives the defaults, and unlike the cases above it is not marked
    // unreadable.
    EXPECT_EQ(read_window_memory(file_in(dir), kLeast, kScreens), defaults());  // no file at all
    // A folder in the file's place cannot be read either.
    std::filesystem::create_directories(file_in(dir).toStdString());
    EXPECT_TRUE(read_window_memory(file_in(dir), kLeast, kScreens).unreadable);
}

TEST(WindowMemoryTest, OutOfRangeValuesBecomeTheNearestValidOnes) {
    test::TempDir dir;
    // Worked clamps: width 100 rises to 681; -5 and 0 become kMinColumnWidth and 100000 becomes
    // kMaxColumnWidth; services 3, 3, 40 keep one tick at index 2, with the duplicate merged and
    // 40 dropped; pages 0 becomes 1.
    write_raw(file_in(dir),
              "[window]\nwidth=100\nheight=99999999\n"
              "[lists]\nfull_columns=-5, 100000, 200, 0\n"
              "[search]\nservices=3, 3, 40\npages=0\n");
    WindowMemory memory = read_window_memory(file_in(dir), kLeast, kScreens);
    EXPECT_EQ(memory.size, QSize(681, 1048));  // no narrower than the least, framed no taller than a screen
    // A file of the first four columns' days: the later ones take their default widths.
    EXPECT_EQ(memory.columns[0], (std::array<int, kResultColumnCount>{kMinColumnWidth, kMaxColumnWidth, 200,
                                                                      kMinColumnWidth, 60, 90, 40}));
    EXPECT_EQ(memory.pages, 1);
    EXPECT_EQ(std::count(memory.services.begin(), memory.services.end(), true), 1);
    EXPECT_TRUE(memory.services[2]);

    // An over-large page count is held at kMaxPages rather than rejected.
    write_raw(file_in(dir), "[search]\npages=123456\n");
    EXPECT_EQ(read_window_memory(file_in(dir), kLeast, kScreens).pages, kMaxPages);
}

// fit_to_screens moves a saved place only as far as it must to keep the caption on a screen, and
// drops the place, leaving the window centred, when the window lands on no screen.
TEST(WindowMemoryTest, PlaceIsKeptOnTheScreens) {
    struct Case {
        const char* what;
        QRect saved;
        std::optional<QRect> fitted;  // none: centred
    };
    // Worked numbers: a caption at y -200 or 0 is pushed down to 28; one at 1010 on the second
    // screen moves up to 420, so the 600-high window ends 4 above that screen's bottom at 1024; a
    // window larger than every screen is cut to 1912 by 1048 at (4, 28).
    const Case cases[] = {
        {"on the first screen", {100, 80, 800, 600}, QRect(100, 80, 800, 600)},
        {"across both screens", {1700, 80, 800, 600}, QRect(1700, 80, 800, 600)},
        {"hanging off the left, its caption still on", {-600, 80, 800, 600}, QRect(-600, 80, 800, 600)},
        {"caption above the screens", {300, -200, 800, 600}, QRect(300, 28, 800, 600)},
        {"caption off the top of the screen", {300, 0, 800, 600}, QRect(300, 28, 800, 600)},
        {"caption below the second screen", {2000, 1010, 800, 600}, QRect(2000, 420, 800, 600)},
        {"off every screen", {-20000, -20000, 800, 600}, std::nullopt},
        {"right of the screens", {3200, 100, 800, 600}, std::nullopt},
        {"larger than any screen", {0, 0, 50000, 50000}, QRect(4, 28, 1912, 1048)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowMemory memory;
        memory.place = c.saved.topLeft();
        memory.size = c.saved.size();
        fit_to_screens(memory, kLeast, kScreens);
        if (c.fitted) {
            ASSERT_TRUE(memory.place.has_value());
            EXPECT_EQ(QRect(*memory.place, memory.size), *c.fitted);
        } else {
            // A dropped place leaves the saved size unchanged.
            EXPECT_FALSE(memory.place.has_value());
            EXPECT_EQ(memory.size, c.saved.size());
        }
    }
}

// One run of the program's window, remembered in file.
struct WindowRun {
    explicit WindowRun(const QString& file) {
        window.remember_in(file);
        window.show();
    }
    // Members are built in this order and destroyed in reverse: the App takes the desktop
    // services, the window takes both, and the window goes first on destruction.
    QtDesktopServices desktop;
    App app{&desktop};
    MainWindow window{app, desktop};
};

class WindowMemoryRunTest : public ::testing::Test {
  protected:
    WindowMemoryRunTest() : previous_dir_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir_.path());  // the extra sites go here
        qputenv("TOLVANI_RUN_DIR", QByteArray::fromStdString(dir_.path().string()));
        qputenv("TOLVANI_SEARCH_HOST", "127.0.0.1:9");
    }
    ~WindowMemoryRunTest() override {
        qunsetenv("TOLVANI_RUN_DIR");
        std::filesystem::current_path(previous_dir_);
    }

    // A run, with any modal window it opens recorded and closed.
    std::unique_ptr<WindowRun> start() {
        // Queued before the run is built, this timer fires at the processEvents below, or inside
        // any modal loop the start opens. It closes whatever modal window is up and records that
        // one opened.
        QTimer::singleShot(0, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modal_opened_ = true;
                modal->close();
            }
        });
        auto run = std::make_unique<WindowRun>(file_);
        // Lets the window's first events, and the timer above, run before the test looks at the
        // window.
        QCoreApplication::processEvents();
        return run;
    }

    // Shown whole on a screen, frame included, at no less than the default size.
    static void expect_usable(const QWidget& window) {
        EXPECT_TRUE(window.isVisible());
        EXPECT_GE(window.width(), kLeast.width());
        EXPECT_GE(window.height(), kLeast.height());
        // The screen is the one under the window's centre; its available area must hold the whole
        // frame.
        const QScreen* screen = QGuiApplication::screenAt(window.geometry().center());
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(screen->availableGeometry().contains(window.frameGeometry()));
    }

    test::TempDir dir_;
    std::filesystem::path previous_dir_;
    QString file_ = file_in(dir_);
    bool modal_opened_ = false;
};

ResultListView* list_of(const WindowRun& run, ControlId id) {
    return qobject_cast<ResultListView*>(run.window.control(id));
}

TEST_F(WindowMemoryRunTest, SavedOnCloseAndTakenBackAtStart) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The window is made 60 wider and 40 taller than the least, so a title width grown by 60 can
    // be told from the default.
    const QRect left(screen.topLeft() + QPoint(20, 40), QSize(kLeast.width() + 60, kLeast.height() + 40));
    ASSERT_TRUE(screen.contains(left));
    {
        auto run = start();
        ControlServices& ui = run->app.ui();
        ui.set_checked(run->app.service_box(2), true);
        ui.set_checked(run->app.service_box(22), true);
        ui.set_checked(ControlId::OtherSitesBox, true);
        run->window.mirror().sync_now();
        test::type_text(run->window.control(ControlId::PageCountBox), QStringLiteral("2"));  // "52"
        run->window.setGeometry(left);
        list_of(*run, ControlId::FullResultList)->setColumnWidth(0, 60);
        list_of(*run, ControlId::FullResultList)->setColumnWidth(kTitle, 300);
        list_of(*run, ControlId::FilteredResultList)->setColumnWidth(3, 80);
        run->window.close();
    }
    auto run = start();
    EXPECT_FALSE(modal_opened_);  // 其他 came back ticked without opening the extra-sites window
    EXPECT_EQ(run->window.geometry(), left);
    for (int number = 1; number <= kServiceCount; ++number) {
        const bool ticked = number == 2 || number == 22;
        EXPECT_EQ(run->app.ui().checked(run->app.service_box(number)), ticked) << number;
        auto* box = qobject_cast<QCheckBox*>(run->window.control(run->app.service_box(number)));
        EXPECT_EQ(box->isChecked(), ticked) << number;
    }
    EXPECT_TRUE(qobject_cast<QCheckBox*>(run->window.control(ControlId::OtherSitesBox))->isChecked());
    EXPECT_FALSE(qobject_cast<QCheckBox*>(run->window.control(ControlId::AllServicesBox))->isChecked());
    EXPECT_EQ(qobject_cast<QLineEdit*>(run->window.control(ControlId::PageCountBox))->text(),
              QStringLiteral("52"));
    auto* full = list_of(*run, ControlId::FullResultList);
    EXPECT_EQ(full->columnWidth(0), 60);
    EXPECT_EQ(full->columnWidth(kTitle), 300);
    EXPECT_EQ(list_of(*run, ControlId::FilteredResultList)->columnWidth(3), 80);
    // This is how much the title column gains when the window is 60 wider than the least, as left
    // is. The filtered list, never widened by hand, shows its default 360 grown by that much.
    const int title_growth = title_growth_for(full, 60);
    EXPECT_EQ(list_of(*run, ControlId::FilteredResultList)->columnWidth(kTitle),
              360 + title_growth);  // the default, grown
    // The title column came back at the width the user left, not widened twice.
    run->window.resize(kLeast);
    // Resizing to the least width takes exactly that growth off again, so 300 becomes 300 minus
    // title_growth.
    EXPECT_EQ(full->columnWidth(kTitle), 300 - title_growth);
}

TEST_F(WindowMemoryRunTest, MaximisedComesBackMaximisedOverItsNormalPlace) {
    const QRect normal(QGuiApplication::primaryScreen()->availableGeometry().topLeft() + QPoint(30, 50),
                       kLeast);
    {
        auto run = start();
        run->window.setGeometry(normal);
        run->window.showMaximized();
        ASSERT_TRUE(test::wait_until([&] { return run->window.isMaximized(); }));
        run->window.close();
    }
    auto run = start();
    // Maximising goes through the window system and may finish later, so the test waits until the
    // size has also left kLeast.
    ASSERT_TRUE(test::wait_until([&] { return run->window.isMaximized() && run->window.size() != kLeast; }));
    const int title = list_of(*run, ControlId::FullResultList)->columnWidth(kTitle);
    // While maximised, the title column is its default 360 plus the growth for the window's extra
    // width over the least.
    EXPECT_EQ(title, 360 + title_growth_for(list_of(*run, ControlId::FullResultList),
                                            run->window.width() - kLeast.width()));
    run->window.showNormal();
    ASSERT_TRUE(test::wait_until([&] { return !run->window.isMaximized() && run->window.size() == kLeast; }));
    // Leaving the maximised state returns the window to the normal place saved beneath it, with
    // the title column back at 360.
    EXPECT_EQ(run->window.geometry(), normal);
    EXPECT_EQ(list_of(*run, ControlId::FullResultList)->columnWidth(kTitle), 360);
}

TEST_F(WindowMemoryRunTest, UnusableFilesGiveAUsableWindowOnTheScreen) {
    // Each case writes its bytes before a fresh run. None may open a modal window or start
    // maximised, even when the file asks for a place off every screen or a width of two billion.
    const std::pair<const char*, std::string> cases[] = {
        {"random bytes", random_bytes(4096)},
        {"empty", ""},
        {"off every screen", "[window]\nx=-20000\ny=-20000\nwidth=900\nheight=600\nmaximized=false\n"},
        {"absurdly large", "[window]\nx=0\ny=0\nwidth=2000000000\nheight=2000000000\n"},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        write_raw(file_, bytes);
        auto run = start();
        expect_usable(run->window);
        EXPECT_FALSE(run->window.isMaximized());
    }
    EXPECT_FALSE(modal_opened_);
}

// A file the window cannot use is not written over: it is kept beside as tolvani.ini.bak, the
// notice line says so, and the window's settings are saved afresh on close.
TEST_F(WindowMemoryRunTest, AnUnreadableFileIsKeptAsideAndTheNoticeSaysSo) {
    const std::string damaged = random_bytes(512);
    write_raw(file_, damaged);
    {
        auto run = start();
        expect_usable(run->window);
        const auto* notice = qobject_cast<QLabel*>(run->window.control(ControlId::NoticeLabel));
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->text(),
                  QString::fromUtf8("窗口设置无法读取，已用默认设置；原文件改名为 tolvani.ini.bak"));
    }
    // The .bak file holds the damaged bytes unchanged, while tolvani.ini itself is readable again
    // after the close.
    QFile aside(file_ + QLatin1String(".bak"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll().toStdString(), damaged);
    EXPECT_FALSE(read_window_memory(file_, kLeast, kScreens).unreadable);  // written afresh on close
    EXPECT_FALSE(modal_opened_);
}

}  // namespace
}  // namespace tolvani
