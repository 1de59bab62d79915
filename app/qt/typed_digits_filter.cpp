#include "app/qt/typed_digits_filter.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

namespace tolvani {

bool TypedDigitsFilter::allowed(const QString& typed) {
    for (const QChar c : typed) {
        if (!c.isPrint()) continue;  // control keys (Ctrl+V among them) pass
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char('-')) return false;
    }
    return true;
}

bool TypedDigitsFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Shortcuts such as Ctrl+A carry a printable text on some platforms.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
        return !allowed(key->text());
    }
    if (event->type() == QEvent::InputMethod)
        return !allowed(static_cast<QInputMethodEvent*>(event)->commitString());
    return QObject::eventFilter(watched, event);
}

}  // namespace tolvani
