/*
 * Draws both button icons with QPainter onto transparent pixmaps: a filled lens with a thick
 * round-capped handle, and a plain square.
 */
#include "app/qt/search_icon.h"

#include <QPainter>
#include <QPixmap>

namespace tolvani {

QIcon magnifying_glass_icon() {
    QPixmap face(16, 14);
    face.fill(Qt::transparent);
    QPainter p(&face);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.setBrush(QColor(200, 225, 255));
    // The lens fills the top-left 8-pixel box, leaving the lower right of the 16×14 face for the
    // handle.
    p.drawEllipse(QRectF(2, 1, 8, 8));
    p.setPen(QPen(QColor(40, 40, 40), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9.5, 8.5), QPointF(13.5, 12.5));
    p.end();
    return QIcon(face);
}

QIcon stop_icon() {
    const auto face = [](QColor fill) {
        QPixmap pixmap(10, 10);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRect(QRect(0, 0, 10, 10));
        p.end();
        return pixmap;
    };
    QIcon icon(face(QColor(200, 40, 40)));
    // Qt shows this grey face while the button is disabled, and the red face otherwise.
    icon.addPixmap(face(QColor(170, 170, 170)), QIcon::Disabled);
    return icon;
}

}  // namespace tolvani
