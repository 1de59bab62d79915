#pragma once
// Which of the two result lists the user is looking at.

#include "window/control_services.h"

namespace tolvani {

// FullResultList when it is visible, otherwise FilteredResultList.
inline ControlId shown_list(const ControlServices& ui) {
    return ui.visible(ControlId::FullResultList) ? ControlId::FullResultList : ControlId::FilteredResultList;
}

}  // namespace tolvani
