/*
 * Builds the extra-sites dialog from other_sites_window_layout, creating widgets only for the hint
 * label, the sites box and the OK button, and skipping any other layout entry. Each widget is
 * placed at its layout rectangle and bound to the mirror under its id. After that, the created
 * event fills the box from other_sites. The OK button calls save_other_sites through the stored
 * references, so the services and other_sites must outlive the window. control hands back the
 * stored widgets, and null for any other id.
 */
#include "commands/qt/other_sites_window.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "base/log.h"
#include "commands/other_sites.h"
#include "window/main_window_layout.h"
#include "window/qt/control_mirror.h"
#include "window/qt/fixed_window.h"

namespace tolvani {

namespace {

QString caption_of(const ControlLayout& c) {
    // The caption is UTF-8 given with its length, so it needs no terminating null.
    return QString::fromUtf8(c.caption.data(), static_cast<qsizetype>(c.caption.size()));
}

}  // namespace

OtherSitesWindow::OtherSitesWindow(ControlServices& ui, Text& other_sites, ControlMirror& mirror,
                                   QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      ui_(ui),
      other_sites_(other_sites) {
    setWindowTitle(QString::fromUtf8(kOtherSitesWindowTitle.data(),
                                     static_cast<qsizetype>(kOtherSitesWindowTitle.size())));
    fix_client_size(this, QSize(kOtherSitesClientWidth, kOtherSitesClientHeight));
    setSizeGripEnabled(false);

    for (const ControlLayout& c : other_sites_window_layout()) {
        QWidget* w = nullptr;
        switch (c.id) {
            case ControlId::SitesHintLabel: {
                auto* label = new QLabel(caption_of(c), this);
                label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                // The widget goes to both the member, for control(), and w, for the shared placing
                // code after the switch.
                w = label_ = label;
                break;
            }
            case ControlId::SitesBox: {
                auto* box = new QPlainTextEdit(this);
                box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
                box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
                box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
                // Tab moves the focus instead of typing a tab character into the sites.
                box->setTabChangesFocus(true);
                w = edit_ = box;
                break;
            }
            case ControlId::SitesOkButton: {
                auto* button = new QPushButton(caption_of(c), this);
                // The button does not become the default when it has focus, so Enter does not
                // press it.
                button->setAutoDefault(false);
                connect(button, &QPushButton::clicked, this, [this] {
                    try {
                        // A failed save keeps the dialog open with the text as typed.
                        save_other_sites(ui_, other_sites_);
                    } catch (...) {
                        // A failed save leaves the window open; nothing unwinds into Qt.
                        log_caught_exception("saving the extra sites");
                    }
                });
                w = button_ = button;
                break;
            }
            default:
                break;
        }
        // Layout entries with other ids get no widget and are not bound.
        if (!w) continue;
        w->setGeometry(c.left, c.top, c.width, c.height);
        mirror.bind(c.id, w);
    }

    // This runs after the loop, so all three controls exist and are bound when the box is filled.
    // sync_now then pushes the mirrored state to the widgets.
    on_other_sites_window_created(ui_, other_sites_);
    mirror.sync_now();
}

QWidget* OtherSitesWindow::control(ControlId id) const {
    switch (id) {
        case ControlId::SitesHintLabel:
            return label_;
        case ControlId::SitesBox:
            return edit_;
        case ControlId::SitesOkButton:
            return button_;
        default:
            return nullptr;
    }
}

}  // namespace tolvani
