#pragma once
#include <QIcon>

namespace tolvani {

// The face of the filter button: a small magnifying glass, drawn rather than loaded.
QIcon magnifying_glass_icon();

}  // namespace tolvani
