#pragma once
// Whether a control's caption is drawn whole: the room its style leaves for the text
// against the size the text takes in the control's own font.

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>
#include <optional>

namespace tolvani::test {

struct CaptionFit {
    QString text;
    QSize room;    // where the style draws the text
    QSize needed;  // what the text takes, line by line
    bool whole() const { return needed.width() <= room.width() && needed.height() <= room.height(); }
};

// The fit of a label's, a button's or a check box's caption; nothing for other controls
// and for empty captions.
inline std::optional<CaptionFit> caption_fit(QWidget* w) {
    QString text;
    QRect room;
    if (auto* box = qobject_cast<QCheckBox*>(w)) {
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = text = box->text();
        room = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    } else if (auto* button = qobject_cast<QPushButton*>(w)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = text = button->text();
        room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        text = label->text();
        const int margin = std::max(label->margin(), 0);
        room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    }
    if (text.isEmpty()) return std::nullopt;
    const QStringList lines = text.split(QLatin1Char('\n'));
    int width = 0;
    for (const QString& line : lines) width = std::max(width, w->fontMetrics().horizontalAdvance(line));
    const int height = static_cast<int>(lines.size()) * w->fontMetrics().height();
    return CaptionFit{text, room.size(), QSize(width, height)};
}

}  // namespace tolvani::test
