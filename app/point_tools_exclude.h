#pragma once
// Leaving points out of the fit without deleting them, and bringing them
// back: "Exclude Points" and "Include Points", two tools of the tools
// toolbar, each a layer of its own canvas like the other point tools.
//
// With either tool on, a drag marks the points inside its rectangle, and a
// drag begun with Shift held those inside the freehand outline the pointer
// draws (closed from its last place back to its first); a click without a
// drag takes the point under the pointer, as "Delete Point" does. "Exclude
// Points" moves the points it takes out of the fit, "Include Points" brings
// the excluded ones back. The rectangle or the outline shows while the drag
// goes on; Escape abandons it. Each drag or click that changes something is
// one step to undo, made through app/point_edit.h.
//
// toggle_point_at, for Ctrl+E in any tool, takes the point nearest the
// pointer, in the fit or not, and moves it to the other side.
#include "app/point_store.h"
#include "app/point_tools.h"
#include "canvas/qt_widget_get_point.h"

#include <QImage>
#include <QPoint>
#include <QPolygon>
#include <QRect>

#include <cstddef>
#include <vector>

// The pixels a drag marks: a rectangle (its edges included), or a closed
// outline with what it encloses (its own line included), as a painter
// fills it with the winding rule, so that what looks inside is: an outline
// gone round twice, or crossing itself to close, still takes what it goes
// round.
class Pixel_selection {
public:
    static Pixel_selection rectangle(QPoint corner, QPoint other_corner);
    // Pixels beyond bounds (the canvas with a margin, say) are not looked at.
    static Pixel_selection outline(const QPolygon& corners, const QRect& bounds);

    bool contains(QPoint pixel) const;
    // Every pixel contains() takes lies in here.
    const QRect& bounds() const { return box; }

private:
    QRect box;
    // For an outline: one byte a pixel of box, non-zero inside.
    QImage mask;
    bool is_outline = false;
};

// The places in point_store of the points whose pixels on canvas the
// selection takes, in order.
std::vector<std::size_t> included_points_in(const VELK::Qt_widget& canvas, const Pixel_selection& selection);
// The places in excluded_points of the excluded points it takes, in order.
std::vector<std::size_t> excluded_points_in(const VELK::Qt_widget& canvas, const Pixel_selection& selection);

// The place in excluded_points of the excluded point nearest pixel within
// pick_radius, as nearest_point finds one in point_store.
bool nearest_excluded_point(const VELK::Qt_widget& canvas, QPoint pixel, std::size_t& index);

// Excludes the point nearest pixel within pick_radius if it is in the fit,
// includes it if it is not ("Exclude Point", "Include Point"; of equally
// near ones, the one in the fit). Returns false when no point is that near.
bool toggle_point_at(const VELK::Qt_widget& canvas, QPoint pixel);

class Point_exclude_layer : public VELK::Qt_widget_get_point<Rep> {
public:
    enum class Mode { exclude, include };
    explicit Point_exclude_layer(Mode mode);

    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void draw() override;

    Mode mode() const { return tool_mode; }
    bool is_dragging() const { return dragging; }
    bool is_lasso() const { return lasso; }
    // The shape the drag shows: the rectangle's four corners, or the
    // outline's corners so far.
    QPolygon shape() const;

    // The most corners an outline keeps; beyond them its last corner
    // follows the pointer.
    static constexpr int max_corners = 5000;

protected:
    void deactivating() override;

private:
    // Takes the selection's points (or, for a click, the point under the
    // pointer) to the tool's side.
    void finish(QPoint at);
    // Ends the drag, its shape taken off the canvas.
    void abandon();
    // Draws shape in exclusive-or mode; drawing it again erases it.
    void xor_shape(const QPolygon& shape);
    // Takes the shape shown off the canvas, if it is there.
    void erase_shape();

    Mode tool_mode;
    // Idle, or dragging from press_at, a rectangle to last_at or (lasso)
    // the outline through corners; moved once the pointer left press_at.
    bool dragging = false;
    bool lasso = false;
    bool moved = false;
    QPoint press_at;
    QPoint last_at;
    QPolygon corners;
    // The shape on the canvas's pixmap now, while shape_shown; a redraw of
    // the canvas wipes it.
    QPolygon shown;
    bool shape_shown = false;
};
