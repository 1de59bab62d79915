#pragma once
// What the main window remembers between runs: its size, place and maximised state, the
// result lists' column widths, the ticked services and the page count. Kept in an INI file
// (QSettings) under the user's configuration folder. Whatever the file holds, reading it
// gives values the window can use: a value missing, of the wrong kind or out of range
// gives the default or the nearest valid value.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "results/result.h"
#include "settings/service_table.h"

namespace tolvani {

struct WindowMemory {
    // The client area in its normal (not maximised) state. No place: centred on the screen.
    std::optional<QPoint> place;
    QSize size;
    bool maximized = false;
    // Column widths of the full and the filtered list, the title column's as it would be
    // at the default size (the title column takes whatever the window grows by). None:
    // the lists' own widths.
    std::array<std::optional<std::array<int, kResultColumnCount>>, 2> columns;
    std::array<bool, kServiceCount> services{};  // [i]: service number i + 1 ticked
    bool other_sites = false;                    // 其他
    bool all_services = false;                   // 【全部网盘】
    std::optional<int> pages;                    // none: the box's default
    // The file is there but could not be read or parsed: the defaults stand in for it.
    bool unreadable = false;

    bool operator==(const WindowMemory&) const = default;
};

// The bounds a remembered value is brought within.
inline constexpr int kMinColumnWidth = 16;
inline constexpr int kMaxColumnWidth = 8192;
inline constexpr int kMaxPages = 9999;
inline constexpr int kMaxWindowSide = 16384;  // no screens known: the largest size kept

// $XDG_CONFIG_HOME/tolvani/tolvani.ini (usually ~/.config/tolvani/tolvani.ini).
QString window_memory_file();

// What file holds, made valid for a window of the given least size on screens with the
// given available areas (the size no larger than the largest of them, the place on them).
// A missing, unreadable or damaged file gives the defaults.
WindowMemory read_window_memory(const QString& file, QSize least, const std::vector<QRect>& screens);

// Moves a file that could not be read aside to file + ".bak" (replacing an older one), so
// that saving never destroys what the user may still want; false when it could not.
bool keep_unreadable_aside(const QString& file);

// Replaces the file with memory, whole or not at all: a failed write (a full disk) leaves
// the old file as it was. false when it could not be written.
bool write_window_memory(const QString& file, const WindowMemory& memory);

// The size brought within least and the largest screen, and the place onto the screens,
// room left for a window manager's frame around the client area: kept when the window's
// top strip (its caption, where it is grabbed) shows on a screen, moved wholly onto the
// screen it overlaps most when only some other part does, and dropped (centred) when the
// window lies off every screen.
void fit_to_screens(WindowMemory& memory, QSize least, const std::vector<QRect>& screens);

}  // namespace tolvani
