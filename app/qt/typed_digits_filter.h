#pragma once
#include <QObject>

namespace tolvani {

// Lets only digits and "-" be typed into an edit box; control keys and pasted text pass,
// as with a Windows number box.
class TypedDigitsFilter final : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;

    static bool allowed(const QString& typed);
};

}  // namespace tolvani
