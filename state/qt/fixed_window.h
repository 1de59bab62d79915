#pragma once
// Top-level windows with a fixed outer size (frame included), centred on the screen.

#include <QSize>

class QWidget;

namespace tolvani {

// Fixes the window's size so that its outer size, frame included, is outer, and centres
// it on its screen when first shown. Until the window manager has put a frame around it
// the client area takes the whole size; once the frame is known the client area shrinks
// by the frame's margins. Without a frame (offscreen, no window manager) the client area
// is the outer size.
void fix_outer_size(QWidget* window, QSize outer);

}  // namespace tolvani
