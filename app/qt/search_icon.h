#pragma once
#include <QIcon>

namespace tolvani {

// The face of the filter button: a small magnifying glass, drawn rather than loaded.
QIcon magnifying_glass_icon();
// The face of the stop button: a square, red while there is something to stop.
QIcon stop_icon();

}  // namespace tolvani
