// The program: the main window over the process-wide state; ends when the window closes.
#include <QApplication>
#include <QIcon>

#include "app/app_state.h"
#include "app/qt/app_font.h"
#include "app/qt/main_window.h"
#include "runtime/memory_policy.h"
#include "runtime/qt/qt_desktop_services.h"
#include "runtime/run_directory.h"

int main(int argc, char** argv) {
    tolvani::keep_freed_memory_for_reuse();
    QApplication application(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/tolvani/tolvani.svg")));
    QApplication::setDesktopFileName(QStringLiteral("tolvani"));
    tolvani::use_cjk_font();
    tolvani::enter_run_directory();

    tolvani::QtDesktopServices desktop;
    tolvani::App app(&desktop);
    int status = 0;
    {
        tolvani::MainWindow window(app, desktop);
        window.show();
        status = QApplication::exec();
    }  // closing stopped and joined every background thread
    return status;
}
