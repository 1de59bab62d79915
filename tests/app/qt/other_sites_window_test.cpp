// The settings window's shell: its frame and controls, opened from 选择框1, showing the
// stored sites; the close box leaves them as they were.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <filesystem>

#include "app/qt/app_font.h"
#include "app/qt/main_window.h"
#include "commands/qt/other_sites_window.h"
#include "core/app.h"
#include "tests/support/caption_fit.h"
#include "tests/support/gbk_literal.h"
#include "tests/support/qt_test_helpers.h"
#include "tests/support/temp_dir.h"
#include "window/qt/qt_desktop_services.h"

namespace tolvani {
namespace {

using test::G;

// Turns a UTF-8 literal into a QString, so it compares equal to the text the widgets hold.
QString Q(const char* utf8_text) { return QString::fromUtf8(utf8_text); }

TEST(OtherSitesWindowTest, OpensFromTheOtherBoxLaidOutAndClosesWithoutSaving) {
    test::TempDir dir;
    // The working folder and TOLVANI_RUN_DIR both point at the temporary folder, so the check for
    // _url_.txt below looks where a save would land; both are put back at the end.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    qputenv("TOLVANI_RUN_DIR", QByteArray::fromStdString(dir.path().string()));
    {
        // Applied before the window is built, so its widgets and caption_fit's measuring use the
        // same font.
        use_cjk_font();  // as the program starts
        QtDesktopServices desktop;
        App app(&desktop);
        MainWindow window(app, desktop);
        window.show();
        // The stored sites are separated by a semicolon and CR LF, which the dialog must show as a
        // line break.
        app.set_other_sites(G("甲.com;\r\nb.org"));

        bool inspected = false;
        // The click below blocks until the dialog closes, so this zero-delay timer fires inside
        // the dialog's own event loop and inspects it there.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<OtherSitesWindow*>(QApplication::activeModalWidget());
            // A failed assertion leaves only this lambda; inspected then stays false, and the
            // check after the click fails.
            ASSERT_NE(dialog, nullptr);
            inspected = true;
            EXPECT_EQ(dialog->windowTitle(), Q("设置-其他网盘"));
            EXPECT_EQ(dialog->size(), QSize(379, 194));  // the client area: its controls end at 378 × 194
            // Equal minimum and maximum sizes mean the dialog cannot be resized.
            EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
            EXPECT_FALSE(dialog->windowFlags() &
                         (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
            EXPECT_TRUE(dialog->windowFlags() & Qt::WindowCloseButtonHint);

            auto* label = qobject_cast<QLabel*>(dialog->control(ControlId::SitesHintLabel));
            auto* box = qobject_cast<QPlainTextEdit*>(dialog->control(ControlId::SitesBox));
            auto* ok = qobject_cast<QPushButton*>(dialog->control(ControlId::SitesOkButton));
            ASSERT_TRUE(label && box && ok);
            EXPECT_EQ(label->geometry(), QRect(3, 9, 375, 32));
            EXPECT_EQ(box->geometry(), QRect(0, 42, 378, 118));
            EXPECT_EQ(ok->geometry(), QRect(154, 164, 72, 30));
            EXPECT_TRUE(label->text().startsWith(Q("支持多个网址 每个网址之间请用英文分号隔开“;”\n如：")));
            EXPECT_EQ(ok->text(), Q("确定"));
            // Each caption must fit its widget uncut; on failure the text that caption_fit
            // measured is printed.
            for (QWidget* captioned : {static_cast<QWidget*>(label), static_cast<QWidget*>(ok)}) {
                const auto fit = test::caption_fit(captioned);
                ASSERT_TRUE(fit);
                EXPECT_TRUE(fit->whole()) << fit->text.toStdString();
            }
            EXPECT_EQ(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
            EXPECT_NE(box->lineWrapMode(), QPlainTextEdit::NoWrap);

            EXPECT_EQ(box->toPlainText(), Q("甲.com;\nb.org"));  // CR LF shown as a line break
            box->setPlainText(Q("changed.com"));
            dialog->close();  // the close box: nothing is saved
        });
        window.control(ControlId::OtherSitesBox)->setFocus();
        qobject_cast<QCheckBox*>(window.control(ControlId::OtherSitesBox))
            ->click();  // returns when the window closed

        EXPECT_TRUE(inspected);
        // Closing the dialog leaves 其他 ticked and the stored sites unchanged, and no file is
        // written.
        EXPECT_TRUE(app.ui().checked(ControlId::OtherSitesBox));
        EXPECT_EQ(app.other_sites(), G("甲.com;\r\nb.org"));
        EXPECT_FALSE(std::filesystem::exists(dir.path() / "_url_.txt"));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    // Restored only after the block, once the window and the App are gone.
    qunsetenv("TOLVANI_RUN_DIR");
    std::filesystem::current_path(previous);
}

}  // namespace
}  // namespace tolvani
