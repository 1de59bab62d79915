/*
 * Picks the first installed family from a fixed preference list of CJK fonts and makes it the
 * application font. When none is installed, Qt's default font stays.
 */
#include "app/qt/app_font.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace tolvani {

void use_cjk_font() {
    // Small controls (16 pixels high) were made for a 12-pixel font.
    static const char* const kFamilies[] = {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Noto Sans SC",
                                            "Source Han Sans SC", "Droid Sans Fallback"};
    const QStringList installed = QFontDatabase::families();
    for (const char* family : kFamilies) {
        if (installed.contains(QString::fromUtf8(family))) {
            QFont font(QString::fromUtf8(family));
            // A pixel size, not a point size, so the text keeps its height whatever the screen's
            // DPI.
            font.setPixelSize(12);
            QApplication::setFont(font);
            return;
        }
    }
}

}  // namespace tolvani
