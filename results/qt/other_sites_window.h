#pragma once
// The settings window "设置-其他网盘": the user's extra sites in one multi-line box.

#include <QDialog>

// moc cannot read the Chinese control names.
#ifndef Q_MOC_RUN
#include "runtime/control_ids.h"
#endif

namespace tolvani {

struct App;
class ControlMirror;

class OtherSitesWindow final : public QDialog {
    Q_OBJECT
  public:
    // Builds the controls and runs the window's created event (the box shows OtherSites).
    OtherSitesWindow(App& app, ControlMirror& mirror, QWidget* parent = nullptr);

    QWidget* control(ControlId id) const;

  private:
    App& app_;
    QWidget* label_ = nullptr;
    QWidget* edit_ = nullptr;
    QWidget* button_ = nullptr;
};

}  // namespace tolvani
