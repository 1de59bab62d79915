/*
 * Keeps a window's outer size, frame included, fixed: fix_outer_size fixes the client size to the
 * whole outer size, and an event filter owned by the window centres it at its first show, then on
 * each show, move or resize sets the fixed client size to the outer size less the frame.
 */
#include "state/qt/fixed_window.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

namespace tolvani {

namespace {

class OuterSizeKeeper final : public QObject {
  public:
    OuterSizeKeeper(QWidget* window, QSize outer) : QObject(window), window_(window), outer_(outer) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_) return false;
        switch (event->type()) {
            case QEvent::Show:
                if (!centred_) {
                    centred_ = true;
                    centre();
                }
                fit_to_frame();
                break;
            case QEvent::Move:
            case QEvent::Resize:
                fit_to_frame();
                break;
            default:
                break;
        }
        return false;
    }

  private:
    void centre() {
        const QScreen* screen = window_->screen();
        if (!screen) return;
        const QRect area = screen->availableGeometry();
        window_->move(area.left() + (area.width() - outer_.width()) / 2,
                      area.top() + (area.height() - outer_.height()) / 2);
    }

    void fit_to_frame() {
        const QSize frame = window_->frameGeometry().size() - window_->geometry().size();
        // For example outer 800x600 with an 8x31 frame gives 792x569; the result is never below
        // 1x1.
        const QSize client = (outer_ - frame).expandedTo(QSize(1, 1));
        // A negative frame means no frame yet; a size that already matches skips setFixedSize, so
        // the Resize it causes ends the loop.
        if (frame.width() < 0 || frame.height() < 0 || client == window_->size()) return;
        window_->setFixedSize(client);
    }

    QWidget* window_;
    QSize outer_;
    bool centred_ = false;
};

}  // namespace

void fix_outer_size(QWidget* window, QSize outer) {
    if (!window) return;
    window->setFixedSize(outer);
    window->installEventFilter(new OuterSizeKeeper(window, outer));
}

}  // namespace tolvani
