#pragma once
// The probe for the image behind a painter, for the code that writes pixels
// itself instead of through the painter's calls.
#include <QImage>
#include <QPainter>

namespace VELK {

// The image that a painter's raster engine draws into (for a raster pixmap,
// the image behind it), or nullptr: printers, pictures, other engines, a
// painter that is not active.
QImage* raster_image(const QPainter& painter);

} // namespace VELK
