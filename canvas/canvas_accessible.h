#pragma once
// The canvas as assistive technology sees it: a widget of the canvas role
// (a picture of data), with the name and description the widget carries.

namespace VELK {

// Makes every canvas report the canvas role from now on; once is enough,
// and later calls do nothing.
void install_canvas_accessible();

} // namespace VELK
