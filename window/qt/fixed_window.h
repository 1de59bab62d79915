#pragma once
// Top-level windows of a fixed or a least size, centred on the screen.

#include <QSize>

class QWidget;

namespace tolvani {

// Fixes the window's client area at client (the user cannot resize it) and centres the
// window on its screen when first shown. The window manager's frame adds to the client
// area whatever its size, so no control is ever cut off and no empty strip is left.
void fix_client_size(QWidget* window, QSize client);

// Opens the window with a client area of client, which the user may enlarge or maximise but
// not make smaller, centred on its screen when first shown (frame included, as above) unless
// it was placed (move() or setGeometry()) or maximised before.
void set_default_client_size(QWidget* window, QSize client);

}  // namespace tolvani
