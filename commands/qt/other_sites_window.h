#pragma once
// The settings window "设置-其他网盘": the user's extra sites in one multi-line box.

#include <QDialog>

#include "base/text.h"
#include "window/control_ids.h"

namespace tolvani {

class ControlMirror;
class ControlServices;

class OtherSitesWindow final : public QDialog {
    Q_OBJECT
  public:
    // Builds the controls and runs the window's created event (the box shows other_sites).
    // Saving replaces other_sites, which must outlive the window.
    OtherSitesWindow(ControlServices& ui, Text& other_sites, ControlMirror& mirror,
                     QWidget* parent = nullptr);

    QWidget* control(ControlId id) const;

  private:
    ControlServices& ui_;
    Text& other_sites_;
    QWidget* label_ = nullptr;
    QWidget* edit_ = nullptr;
    QWidget* button_ = nullptr;
};

}  // namespace tolvani
