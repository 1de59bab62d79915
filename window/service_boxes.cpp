/*
 * Copies the constant service-to-check-box table into the window's table.
 */
#include "window/service_boxes.h"

namespace tolvani {

void fill_service_table(ServiceBoxes& boxes) { boxes = kServiceBoxes; }

}  // namespace tolvani
