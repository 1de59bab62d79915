// Preloaded (LD_PRELOAD) into the window program by the closing tests, as a user at the
// keyboard: once the window shows, it ticks every service, types a keyword and starts the
// search. When the file named by TOLVANI_DRIVER_CLOSE_WHEN exists (a name lookup has begun)
// it closes the main window and writes the moment of the close (steady clock, in
// nanoseconds) to the file named by TOLVANI_DRIVER_CLOSED_AT.
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

QWidget* main_window() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle().startsWith(QStringLiteral("Tolvani"))) return w;
    return nullptr;
}

void close_when_the_lookup_begins() {
    const char* when = std::getenv("TOLVANI_DRIVER_CLOSE_WHEN");
    if (!when || !std::filesystem::exists(when)) {
        QTimer::singleShot(5, qApp, close_when_the_lookup_begins);
        return;
    }
    // Written first: closing runs the whole shut-down before close() returns.
    if (const char* path = std::getenv("TOLVANI_DRIVER_CLOSED_AT")) {
        const auto closed_at = std::chrono::steady_clock::now().time_since_epoch();
        QFile file(QString::fromLocal8Bit(path));
        if (file.open(QIODevice::WriteOnly))
            file.write(std::to_string(std::chrono::nanoseconds(closed_at).count()).c_str());
    }
    if (QWidget* window = main_window()) window->close();
}

void start_search() {
    QWidget* window = main_window();
    if (!window) {
        QTimer::singleShot(20, qApp, start_search);
        return;
    }
    for (QCheckBox* box : window->findChildren<QCheckBox*>())
        if (box->text() == QStringLiteral("【全部网盘】") && !box->isChecked()) box->click();
    for (QLineEdit* edit : window->findChildren<QLineEdit*>())
        if (edit->geometry().topLeft() == QPoint(97, 7)) edit->setText(QStringLiteral("电影"));
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("搜一搜")) button->click();
    close_when_the_lookup_begins();
}

void drive() {
    if (std::getenv("TOLVANI_DRIVER_CLOSE_WHEN")) QTimer::singleShot(0, qApp, start_search);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(drive)
