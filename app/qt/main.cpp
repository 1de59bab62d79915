// The program: the main window over the process-wide state; ends when the window closes.
#include <QApplication>
#include <QIcon>

#include "app/lifecycle.h"
#include "app/qt/app_font.h"
#include "app/qt/chinese_texts.h"
#include "app/qt/main_window.h"
#include "app/qt/window_memory.h"
#include "base/run_directory.h"
#include "core/app.h"
#include "window/qt/qt_desktop_services.h"

int main(int argc, char** argv) {
    tolvani::start_up();
    QApplication application(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tolvani/tolvani.svg")));
    QApplication::setDesktopFileName(QStringLiteral("tolvani"));
    tolvani::use_cjk_font();
    tolvani::use_chinese_qt_texts();
    tolvani::enter_run_directory();

    tolvani::QtDesktopServices desktop;
    tolvani::App app(&desktop);
    int status = 0;
    {
        tolvani::MainWindow window(app, desktop);
        window.remember_in(tolvani::window_memory_file());  // as it was left
        window.show();
        status = QApplication::exec();
    }  // closing stopped and joined every background thread and kept the cookies
    return status;
}
