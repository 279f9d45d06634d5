#include "canvas/focus_frame.h"

#include <QPalette>
#include <QPen>

namespace VELK {

void draw_focus_frame(QPainter& painter, const QWidget& widget)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setClipping(false);
    // The colour of a selection: the one the style shows focus with, and
    // never that of the points (blue) or of the line (red).
    const QColor colour = widget.palette().color(QPalette::Active, QPalette::Highlight);
    const QRect r = widget.rect();
    const int w = focus_frame_width;
    // Four filled bands rather than a wide pen: whole pixels at any scale.
    painter.fillRect(QRect(r.left(), r.top(), r.width(), w), colour);
    painter.fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), w), colour);
    painter.fillRect(QRect(r.left(), r.top() + w, w, r.height() - 2 * w), colour);
    painter.fillRect(QRect(r.right() - w + 1, r.top() + w, w, r.height() - 2 * w), colour);
    painter.restore();
}

} // namespace VELK
