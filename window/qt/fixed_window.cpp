#include "window/qt/fixed_window.h"

#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace tolvani {

namespace {

// Centres the window as it is first shown, and once more as soon as the window manager's
// frame is known, so the framed window is centred. The frame arrives after the window is
// mapped and without an event of its own, so it is looked for a few times a second while
// the window opens.
class Centrer final : public QObject {
  public:
    explicit Centrer(QWidget* window) : QObject(window), window_(window) {
        connect(&frame_poll_, &QTimer::timeout, this, &Centrer::look_for_frame);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Show && !shown_) {
            shown_ = true;
            // A window given its place, or one that fills the screen, stays where it is.
            if (window_->testAttribute(Qt::WA_Moved) || (window_->windowState() & kFilling)) {
                window_->removeEventFilter(this);
                return false;
            }
            centre();
            frame_poll_.start(kFramePollMs);
        }
        return false;
    }

  private:
    static constexpr int kFramePollMs = 50;
    static constexpr int kFramePolls = 40;  // two seconds: no frame by then, no window manager
    static constexpr Qt::WindowStates kFilling = Qt::WindowMaximized | Qt::WindowFullScreen;

    void look_for_frame() {
        if (window_->windowState() & kFilling) {
            // maximised while it opened: nothing left to centre
        } else if (!frame_margins().isNull()) {
            centre();
        } else if (++polls_ < kFramePolls) {
            return;
        }
        frame_poll_.stop();
        window_->removeEventFilter(this);  // later the user places the window
    }

    void centre() {
        const QScreen* screen = window_->screen();
        if (!screen) return;
        const QRect area = screen->availableGeometry();
        const QMargins frame = frame_margins();
        const QSize outer = window_->size().grownBy(frame);
        // move() places the frame's corner once the widget knows its frame; the window's
        // own position is the client area's, which is what the frame hangs around.
        window_->windowHandle()->setPosition(area.left() + (area.width() - outer.width()) / 2 + frame.left(),
                                             area.top() + (area.height() - outer.height()) / 2 + frame.top());
    }

    // The widget's own frame geometry lags behind; the native window has the frame first.
    QMargins frame_margins() const {
        const QWindow* handle = window_->windowHandle();
        return handle ? handle->frameMargins() : QMargins();
    }

    QWidget* window_;
    QTimer frame_poll_;
    int polls_ = 0;
    bool shown_ = false;
};

}  // namespace

void fix_client_size(QWidget* window, QSize client) {
    if (!window) return;
    window->setFixedSize(client);
    window->installEventFilter(new Centrer(window));
}

void set_default_client_size(QWidget* window, QSize client) {
    if (!window) return;
    window->setMinimumSize(client);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window->resize(client);
    window->installEventFilter(new Centrer(window));
}

}  // namespace tolvani
