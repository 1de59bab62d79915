#include "app/qt/window_memory.h"

#include "window/qt/result_list_model.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMargins>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>

#include "base/files.h"
#include "base/temp_folder.h"
#include "window/main_window_layout.h"

namespace tolvani {

namespace {

// The keys of the file, grouped as [window], [lists] and [search].
constexpr const char* kX = "window/x";
constexpr const char* kY = "window/y";
constexpr const char* kWidth = "window/width";
constexpr const char* kHeight = "window/height";
constexpr const char* kMaximized = "window/maximized";
constexpr const char* kColumns[2] = {"lists/full_columns", "lists/filtered_columns"};
constexpr const char* kServicesKey = "search/services";
constexpr const char* kOtherSites = "search/other_sites";
constexpr const char* kAllServices = "search/all_services";
constexpr const char* kPages = "search/pages";

// A whole number written as text (as the INI format writes every number); anything else,
// a list or a value of another type, is none.
std::optional<int> to_int(const QVariant& value) {
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    bool ok = false;
    const int n = value.toString().trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(n) : std::nullopt;
}

std::optional<int> read_int(const QSettings& settings, const char* key) {
    return to_int(settings.value(key));
}

// Only "true" and "false" (QVariant would take any other text for true).
std::optional<bool> read_bool(const QSettings& settings, const char* key) {
    const QVariant value = settings.value(key);
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true")) return true;
    if (text == QLatin1String("false")) return false;
    return std::nullopt;
}

// The items of a list value; a single text is a list of one.
QStringList read_list(const QSettings& settings, const char* key) {
    const QVariant value = settings.value(key);
    if (value.typeId() == QMetaType::QStringList) return value.toStringList();
    if (value.typeId() == QMetaType::QString) return {value.toString()};
    return {};
}

// The list's first four columns came first: a file that names only those gives the later
// ones their default widths.
constexpr int kFirstColumns = 4;

std::optional<std::array<int, kResultColumnCount>> read_columns(const QSettings& settings, const char* key) {
    const QStringList items = read_list(settings, key);
    if (items.size() < kFirstColumns || items.size() > kResultColumnCount) return std::nullopt;
    std::array<int, kResultColumnCount> widths{};
    std::copy(std::begin(ResultListModel::kColumnWidths), std::end(ResultListModel::kColumnWidths),
              widths.begin());
    for (int c = 0; c < items.size(); ++c) {
        const std::optional<int> width = to_int(items[c]);
        if (!width) return std::nullopt;
        widths[c] = std::clamp(*width, kMinColumnWidth, kMaxColumnWidth);
    }
    return widths;
}

QStringList to_list(const auto& numbers) {
    QStringList items;
    for (const int n : numbers) items << QString::number(n);
    return items;
}

// Every value is written as text, as the file gives it back (QSettings hands a value set in
// this process back with its own type).
QString bool_text(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// The area a and b share, in pixels.
qint64 shared_area(const QRect& a, const QRect& b) {
    const QRect both = a.intersected(b);
    return both.isEmpty() ? 0 : qint64(both.width()) * both.height();
}

}  // namespace

QString window_memory_file() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1String("/tolvani/tolvani.ini");
}

WindowMemory read_window_memory(const QString& file, QSize least, const std::vector<QRect>& screens) {
    WindowMemory memory;
    memory.size = least;
    const QSettings settings(file, QSettings::IniFormat);
    bool took_any = false;  // a value of ours was read: the file is what this program wrote
    if (settings.status() == QSettings::NoError) {
        const auto taken = [&took_any](auto value) {
            took_any = took_any || value.has_value();
            return value;
        };
        const auto x = taken(read_int(settings, kX));
        const auto y = taken(read_int(settings, kY));
        if (x && y) memory.place = QPoint(*x, *y);
        memory.size = QSize(taken(read_int(settings, kWidth)).value_or(least.width()),
                            taken(read_int(settings, kHeight)).value_or(least.height()));
        memory.maximized = taken(read_bool(settings, kMaximized)).value_or(false);
        for (int list = 0; list < 2; ++list)
            memory.columns[list] = taken(read_columns(settings, kColumns[list]));
        for (const QString& item : read_list(settings, kServicesKey)) {
            const std::optional<int> number = to_int(item);
            if (number && is_service_number(*number)) memory.services[*number - 1] = true;
        }
        took_any = took_any || settings.contains(kServicesKey);
        memory.other_sites = taken(read_bool(settings, kOtherSites)).value_or(false);
        memory.all_services = taken(read_bool(settings, kAllServices)).value_or(false);
        if (const auto pages = taken(read_int(settings, kPages)))
            memory.pages = std::clamp(*pages, 1, kMaxPages);
    }
    // There, but unreadable, or holding nothing of ours (damaged, emptied, another program's).
    memory.unreadable = QFileInfo::exists(file) && !took_any;
    fit_to_screens(memory, least, screens);
    return memory;
}

bool keep_unreadable_aside(const QString& file) { return static_cast<bool>(keep_aside(file.toStdString())); }

namespace {

// memory as QSettings writes an INI file, formatted in staging (a file of its own).
bool format_window_memory(const QString& staging, const WindowMemory& memory) {
    QSettings settings(staging, QSettings::IniFormat);
    if (memory.place) {
        settings.setValue(kX, QString::number(memory.place->x()));
        settings.setValue(kY, QString::number(memory.place->y()));
    }
    settings.setValue(kWidth, QString::number(memory.size.width()));
    settings.setValue(kHeight, QString::number(memory.size.height()));
    settings.setValue(kMaximized, bool_text(memory.maximized));
    for (int list = 0; list < 2; ++list)
        if (memory.columns[list]) settings.setValue(kColumns[list], to_list(*memory.columns[list]));
    std::vector<int> ticked;
    for (int i = 0; i < kServiceCount; ++i)
        if (memory.services[i]) ticked.push_back(i + 1);
    settings.setValue(kServicesKey, to_list(ticked));
    settings.setValue(kOtherSites, bool_text(memory.other_sites));
    settings.setValue(kAllServices, bool_text(memory.all_services));
    if (memory.pages) settings.setValue(kPages, QString::number(*memory.pages));
    settings.sync();
    return settings.status() == QSettings::NoError;
}

}  // namespace

bool write_window_memory(const QString& file, const WindowMemory& memory) {
    // QSettings formats the file among the program's temporary files; the bytes then
    // replace the file whole, so a full disk leaves the old one as it was. Written afresh:
    // nothing of an older file's keys is to survive.
    const std::filesystem::path own = private_temp_folder();
    std::optional<QTemporaryDir> fallback;  // only where the program's own folder cannot be made
    const QString folder = own.empty() ? fallback.emplace().path() : QString::fromStdString(own.string());
    if (folder.isEmpty()) return false;
    const QString staging = folder + QLatin1String("/window-memory.ini");
    QFile::remove(staging);
    const bool formatted = format_window_memory(staging, memory);
    const FileRead bytes = read_file_checked(staging.toStdString(), 1024 * 1024);
    QFile::remove(staging);
    if (!formatted || !bytes.status) return false;
    QDir().mkpath(QFileInfo(file).absolutePath());
    return static_cast<bool>(replace_file_atomically(file.toStdString(), bytes.bytes));
}

void fit_to_screens(WindowMemory& memory, QSize least, const std::vector<QRect>& screens) {
    // Where client areas fit on the screens: the frame a window manager adds, as the layout
    // table allows for it (4 pixels each side under a 28-pixel caption), is to show too.
    constexpr QMargins kFrame(kFrameWidth / 2, kFrameHeight - kFrameWidth / 2, kFrameWidth / 2,
                              kFrameWidth / 2);
    std::vector<QRect> areas;
    for (const QRect& screen : screens) areas.push_back(screen.marginsRemoved(kFrame));

    QSize largest(kMaxWindowSide, kMaxWindowSide);
    if (!areas.empty()) {
        largest = QSize(0, 0);
        for (const QRect& area : areas) largest = largest.expandedTo(area.size());
    }
    memory.size = memory.size.boundedTo(largest).expandedTo(least);
    if (!memory.place) return;

    // The strip a window is dragged by: its caption, just above the client area.
    constexpr int kStripHeight = 32;
    constexpr int kStripShown = 100;  // this much of its width on one screen will do
    const QRect window(*memory.place, memory.size);
    const QRect strip(window.left(), window.top(), window.width(), kStripHeight);
    const QRect* best = nullptr;
    for (const QRect& area : areas) {
        const QRect shown = strip.intersected(area);
        if (shown.width() >= std::min(kStripShown, window.width()) && shown.height() == kStripHeight)
            return;  // stays where it was left
        if (shared_area(window, area) > (best ? shared_area(window, *best) : 0)) best = &area;
    }
    if (!best) {
        memory.place.reset();  // off every screen: centred
        return;
    }
    // Onto the screen it mostly lies on, wholly where it fits.
    memory.size = memory.size.boundedTo(best->size()).expandedTo(least);
    const int right = std::max(best->left(), best->right() + 1 - memory.size.width());
    const int bottom = std::max(best->top(), best->bottom() + 1 - memory.size.height());
    memory.place =
        QPoint(std::clamp(window.left(), best->left(), right), std::clamp(window.top(), best->top(), bottom));
}

}  // namespace tolvani
