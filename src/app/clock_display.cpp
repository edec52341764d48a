// The clock: 标签2 shows the local date and time of the last tick.
#include "app/main_window.h"
#include "seams/window_operations.h"

namespace velthorn {

void OnClockTick() { Window().WriteControlText(ControlId::标签2, DateTimeToText(Window().CurrentDateTime())); }

}  // namespace velthorn
