/*
 * Builds the extra-sites dialog from other_sites_window_layout(). Each layout entry whose id is
 * one of the three 其他网盘 controls becomes a label, a multi-line edit box or a button, placed at its
 * layout geometry and bound to the ControlMirror under that id. Once every control exists and is
 * bound, the created handler fills the box and the mirror is synced at once, so the window opens
 * showing the stored text. The button runs save_other_sites, and control() maps an id back to the
 * widget kept for it.
 */
#include "results/qt/other_sites_window.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/main_window_layout.h"
#include "results/other_sites.h"
#include "runtime/qt/control_mirror.h"
#include "runtime/qt/fixed_window.h"

namespace tolvani {

namespace {

// Builds the QString from the caption's bytes as UTF-8 with an explicit length, so the caption
// needs no terminating zero.
QString caption_of(const ControlLayout& c) {
    return QString::fromUtf8(c.caption.data(), static_cast<qsizetype>(c.caption.size()));
}

}  // namespace

OtherSitesWindow::OtherSitesWindow(App& app, ControlMirror& mirror, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      app_(app) {
    setWindowTitle(QString::fromUtf8(kOtherSitesWindowTitle.data(),
                                     static_cast<qsizetype>(kOtherSitesWindowTitle.size())));
    fix_outer_size(this, QSize(kOtherSitesWindowWidth, kOtherSitesWindowHeight));
    // With the size grip off, the dialog shows no corner handle for dragging it to another size.
    setSizeGripEnabled(false);

    for (const ControlLayout& c : other_sites_window_layout()) {
        QWidget* w = nullptr;
        switch (c.id) {
            case ControlId::其他网盘_标签1: {
                auto* label = new QLabel(caption_of(c), this);
                label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                w = label_ = label;
                break;
            }
            case ControlId::其他网盘_编辑框1: {
                auto* box = new QPlainTextEdit(this);
                // The box wraps at its width and breaks anywhere a word is too long, so long links
                // never need a horizontal bar; the vertical bar always shows.
                box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
                box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
                box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
                // Tab moves the focus on instead of being typed into the text.
                box->setTabChangesFocus(true);
                w = edit_ = box;
                break;
            }
            case ControlId::其他网盘_按钮1: {
                auto* button = new QPushButton(caption_of(c), this);
                // Without auto-default, the button does not turn into the dialog's default button
                // and take Enter just because it has the focus.
                button->setAutoDefault(false);
                connect(button, &QPushButton::clicked, this, [this] {
                    try {
                        save_other_sites(app_);
                    } catch (...) {
                        // A failed save leaves the window open; nothing unwinds into Qt.
                    }
                });
                w = button_ = button;
                break;
            }
            default:
                break;
        }
        // Layout entries with any other id get no widget, so they are neither placed nor bound.
        if (!w) continue;
        w->setGeometry(c.left, c.top, c.width, c.height);
        mirror.bind(c.id, w);
    }

    // The created handler runs only after every control is built and bound, and sync_now then
    // applies what it set before the window is shown.
    on_other_sites_window_created(app_);
    mirror.sync_now();
}

// Returns null for any id this window does not hold, and also for one of its ids when the layout
// created no control for it.
QWidget* OtherSitesWindow::control(ControlId id) const {
    switch (id) {
        case ControlId::其他网盘_标签1:
            return label_;
        case ControlId::其他网盘_编辑框1:
            return edit_;
        case ControlId::其他网盘_按钮1:
            return button_;
        default:
            return nullptr;
    }
}

}  // namespace tolvani
