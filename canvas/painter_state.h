#pragma once
// The painter state that the canvas keeps while it closes its painter and
// opens it again: for a copy to the screen, a new pixmap, a printout.
#include <QBrush>
#include <QFont>
#include <QPainter>
#include <QPen>
#include <QTransform>

namespace VELK {

// The painter state that closing and reopening the painter must keep.
struct Painter_state {
    explicit Painter_state(const QPainter& p)
        : font(p.font()), brush(p.brush()), pen(p.pen()), background(p.background()), transform(p.worldTransform()),
          hints(p.renderHints())
    {
    }
    void restore(QPainter& p) const
    {
        p.setWorldTransform(transform, false);
        p.setFont(font);
        p.setBrush(brush);
        p.setPen(pen);
        p.setBackground(background);
        p.setRenderHints(QPainter::RenderHints::fromInt(~0), false);
        p.setRenderHints(hints, true);
    }
    QFont font;
    QBrush brush;
    QPen pen;
    QBrush background;
    QTransform transform;
    QPainter::RenderHints hints;
};

} // namespace VELK
