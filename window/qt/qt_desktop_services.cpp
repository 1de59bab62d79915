/*
 * Carries out desktop requests on the Qt GUI thread for callers on any thread. run_on_gui is the
 * common path. On the GUI thread it runs the task directly; from elsewhere it posts the task there
 * and waits on Shared's condition variable until the task finishes, close() is called or the
 * caller's stop token fires. Shared and each Call are held by shared pointers, so a posted task
 * that outlives its caller still finds them. open_modals_ records the boxes and dialogs that
 * close() must end.
 */
#include "window/qt/qt_desktop_services.h"

#include <QFileDialog>
#include <QFileInfo>

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "base/codepage.h"
#include "base/log.h"
#include "base/threads.h"

namespace tolvani {

namespace {

QString to_qt(const Text& gbk_text) { return QString::fromStdString(gbk_to_utf8(gbk_text)); }

QString to_qt(const std::filesystem::path& path) { return QFile::decodeName(path.native().c_str()); }

// One per posted task, guarded by Shared::mutex: done is set once the task has run, abandoned once
// the caller stops waiting.
struct Call {
    bool done = false;
    bool abandoned = false;
};

}  // namespace

struct QtDesktopServices::Shared {
    std::mutex mutex;
    std::condition_variable_any changed;
    // Atomic so it can be read without the lock. close() still sets it under the lock, so a waiter
    // cannot miss the change between testing its predicate and sleeping.
    std::atomic<bool> closed{false};
};

QtDesktopServices::QtDesktopServices(QObject* parent)
    : QObject(parent), shared_(std::make_shared<Shared>()) {}

QtDesktopServices::~QtDesktopServices() { close(); }

bool QtDesktopServices::on_gui_thread() const { return QThread::currentThread() == thread(); }

bool QtDesktopServices::closed() const { return shared_->closed.load(); }

void QtDesktopServices::close() {
    {
        std::lock_guard lock(shared_->mutex);
        if (shared_->closed.exchange(true)) return;
    }
    shared_->changed.notify_all();
    // Widgets are touched only on the GUI thread; a close() from any other thread only releases
    // the waiters.
    if (on_gui_thread()) close_modals();
}

void QtDesktopServices::close_modals() {
    if (menu_) menu_->close();
    // The loop runs over a copy, because each dialog is removed from open_modals_ when its exec()
    // returns. Entries already deleted read null and are skipped.
    const auto modals = open_modals_;
    for (const QPointer<QDialog>& dialog : modals)
        if (dialog) dialog->reject();
}

bool QtDesktopServices::run_on_gui(std::function<void()> task) {
    const std::shared_ptr<Shared> shared = shared_;
    if (shared->closed.load()) return false;
    if (on_gui_thread()) {
        try {
            task();
        } catch (...) {
            log_caught_exception("a window call");
            return false;  // nothing from outside escapes into the event loop
        }
        return true;
    }

    auto call = std::make_shared<Call>();
    // The lambda holds its own copies of shared and call, so both survive even after the caller
    // has returned.
    QMetaObject::invokeMethod(
        this,
        [shared, call, task = std::move(task)] {
            {
                std::lock_guard lock(shared->mutex);
                // Skips a task whose caller has given up, or one that arrives after close().
                if (call->abandoned || shared->closed.load()) return;
            }
            try {
                task();
            } catch (...) {
                log_caught_exception("a window call from a background thread");
            }
            {
                std::lock_guard lock(shared->mutex);
                // Set even when the task threw, so the caller returns true in that case too.
                call->done = true;
            }
            shared->changed.notify_all();
        },
        Qt::QueuedConnection);

    std::unique_lock lock(shared->mutex);
    // Also wakes when the calling thread is asked to stop; wait then returns with done still
    // false.
    shared->changed.wait(lock, current_stop_token(), [&] { return call->done || shared->closed.load(); });
    if (call->done) return true;
    // Set under the lock the task checks, so a task that has not started yet will skip.
    call->abandoned = true;
    return false;
}

void QtDesktopServices::message_box(const Text& text, const Text& caption) {
    if (on_gui_thread()) {
        // On the GUI thread the box is application-modal, and this call returns once the box is
        // answered.
        run_on_gui([this, text, caption] { show_message(text, caption); });
        return;
    }
    // From a background thread the box blocks only that thread: it is shown without
    // modality, the window stays usable, and boxes of several threads stand side by side.
    auto answered = std::make_shared<bool>(false);  // guarded by shared_->mutex
    const std::shared_ptr<Shared> shared = shared_;
    const bool shown = run_on_gui([this, shared, answered, text, caption] {
        // Owned by the main window (the menu's parent), never by another box or dialog that
        // could take it along when it goes.
        QWidget* owner = menu_ ? menu_->parentWidget() : nullptr;
        auto* box = new QMessageBox(QMessageBox::NoIcon, to_qt(caption), to_qt(text), QMessageBox::Ok, owner);
        box->setTextFormat(Qt::PlainText);
        box->setWindowModality(Qt::NonModal);
        box->setAttribute(Qt::WA_DeleteOnClose);
        // Answered, or gone some other way: either releases the waiting thread.
        const auto release = [shared, answered] {
            {
                std::lock_guard lock(shared->mutex);
                *answered = true;
            }
            shared->changed.notify_all();
        };
        connect(box, &QDialog::finished, box, release);
        connect(box, &QObject::destroyed, release);
        // Boxes answered before are gone (deleted on close): their pointers read null.
        open_modals_.removeIf([](const QPointer<QDialog>& dialog) { return dialog.isNull(); });
        open_modals_.append(box);
        box->show();
    });
    // The box was never shown (closing, or this thread was asked to stop), so there is nothing to
    // wait for.
    if (!shown) return;
    std::unique_lock lock(shared->mutex);
    // Waits until the box is answered or gone, close() is called, or this thread is asked to stop.
    shared->changed.wait(lock, current_stop_token(), [&] { return *answered || shared->closed.load(); });
}

void QtDesktopServices::show_message(const Text& text, const Text& caption) {
    QMessageBox box(QMessageBox::NoIcon, to_qt(caption), to_qt(text), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    open_modals_.append(&box);
    // exec runs a nested event loop. The entry is removed when exec returns, so close_modals
    // reaches the box only while it is open.
    box.exec();
    open_modals_.removeAll(&box);
}

void QtDesktopServices::set_clipboard_text(const Text& text) {
    run_on_gui([text] {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(to_qt(text));
    });
}

void QtDesktopServices::set_menu(QMenu* menu) { menu_ = menu; }

void QtDesktopServices::popup_menu() {
    run_on_gui([this] {
        if (menu_) menu_->popup(QCursor::pos());
    });
}

void QtDesktopServices::set_window_factory(WindowId window, WindowFactory factory) {
    if (window == WindowId::OtherSites) other_sites_factory_ = std::move(factory);
}

void QtDesktopServices::load_window(WindowId window) {
    run_on_gui([this, window] { show_window(window); });
}

void QtDesktopServices::show_window(WindowId window) {
    // A second request while the window is open does nothing. other_sites_window_ reads null again
    // once the dialog is deleted at the end of this function.
    if (window != WindowId::OtherSites || !other_sites_factory_ || other_sites_window_) return;
    std::unique_ptr<QDialog> dialog = other_sites_factory_();
    if (!dialog) return;
    other_sites_window_ = dialog.get();
    open_modals_.append(dialog.get());
    dialog->setWindowModality(Qt::ApplicationModal);
    // Blocks in a nested loop until destroy_window accepts the dialog or the user closes it, so a
    // load_window from a background thread waits that long.
    dialog->exec();
    open_modals_.removeAll(dialog.get());
}

void QtDesktopServices::destroy_window(WindowId window) {
    run_on_gui([this, window] {
        if (window == WindowId::OtherSites && other_sites_window_) other_sites_window_->accept();
    });
}

void QtDesktopServices::open_url(const Text& url) {
    if (url.empty()) return;
    // fromUserInput also accepts text without a scheme, such as a bare host name.
    run_on_gui([url] { QDesktopServices::openUrl(QUrl::fromUserInput(to_qt(url))); });
}

std::optional<ExportChoice> QtDesktopServices::choose_export_file(const std::filesystem::path& suggested) {
    // Off the GUI thread, or after close(), nothing is asked and no choice is returned.
    if (!on_gui_thread() || closed()) return std::nullopt;
    struct Form {
        const char* filter;
        const char* suffix;
        ExportFormat format;
    };
    static const Form kForms[] = {
        {"CSV 表格，UTF-8 (*.csv)", "csv", ExportFormat::Csv},
        {"JSON Lines (*.jsonl)", "jsonl", ExportFormat::JsonLines},
        {"文本，GBK (*.txt)", "txt", ExportFormat::GbkText},
    };
    QWidget* owner = menu_ ? menu_->parentWidget() : QApplication::activeWindow();
    QFileDialog dialog(owner, QString::fromUtf8("导出为"), to_qt(suggested));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList filters;
    for (const Form& form : kForms) filters << QString::fromUtf8(form.filter);
    dialog.setNameFilters(filters);
    dialog.setDefaultSuffix(QString::fromUtf8(kForms[0].suffix));
    // filters was built in kForms order, so a filter's index is also its form's index. Picking the
    // JSON Lines filter makes a name typed as "list" save as "list.jsonl".
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filters](const QString& filter) {
        const qsizetype i = filters.indexOf(filter);
        if (i >= 0) dialog.setDefaultSuffix(QString::fromUtf8(kForms[i].suffix));
    });
    open_modals_.append(&dialog);
    const int answer = dialog.exec();
    open_modals_.removeAll(&dialog);
    if (answer != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    ExportChoice choice;
    choice.file = std::filesystem::path(dialog.selectedFiles().front().toStdU16String());
    // The name's own ending decides when it is one of the forms'; else the chosen filter.
    const qsizetype chosen = std::max<qsizetype>(0, filters.indexOf(dialog.selectedNameFilter()));
    choice.format = kForms[chosen].format;
    const QString suffix = QFileInfo(dialog.selectedFiles().front()).suffix().toLower();
    for (const Form& form : kForms)
        if (suffix == QString::fromUtf8(form.suffix)) choice.format = form.format;
    return choice;
}

void QtDesktopServices::show_in_file_manager(const std::filesystem::path& file) {
    run_on_gui([this, file] {
        const QString path = to_qt(file);
        const QUrl folder = QUrl::fromLocalFile(to_qt(file.parent_path()));
        // Without a session bus, the folder opens with no file highlighted.
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            QDesktopServices::openUrl(folder);
            return;
        }
        QDBusMessage request =
            QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                           "org.freedesktop.FileManager1", "ShowItems");
        // ShowItems takes a list of file URIs and a startup id, which is left empty here.
        request << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
        // Asynchronous: the file manager may be slow to start, and nobody waits for it.
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(request, 5000), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [folder](QDBusPendingCallWatcher* w) {
            // If the call fails or times out, the folder is opened instead.
            if (w->isError()) QDesktopServices::openUrl(folder);
            w->deleteLater();
        });
    });
}

void QtDesktopServices::process_events() {
    if (closed() || !on_gui_thread()) return;
    QCoreApplication::processEvents();
}

}  // namespace tolvani
