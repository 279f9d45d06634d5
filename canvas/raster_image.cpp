#include "canvas/raster_image.h"

#include <QPaintEngine>

namespace VELK {

QImage* raster_image(const QPainter& painter)
{
    // Only the raster engine draws into an image we can reach: a raster
    // pixmap's engine reports the image behind it as its device.
    QPaintEngine* engine = painter.paintEngine(); // none while the painter is not active
    if (!engine || engine->type() != QPaintEngine::Raster)
        return nullptr;
    QPaintDevice* device = engine->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return nullptr;
    return static_cast<QImage*>(device);
}

} // namespace VELK
