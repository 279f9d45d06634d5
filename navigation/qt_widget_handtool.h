#pragma once
// The hand tool: press, drag and release to shift the world window so that
// the point grabbed at the press ends up under the pointer. During the drag a
// line from the press point and a read-out of the distance dragged follow the
// pointer; the window moves once, at the release.
#include "canvas/qt_widget_layer.h"

#include <QCursor>
#include <QString>

namespace VELK {

// The drag read-out, " dx=%20.6f, dy=%20.6f", cut at 49 characters: exactly
// the whole text while both numbers fit their fields.
QString hand_tool_readout(double dx, double dy);

class Qt_widget_handtool : public Qt_widget_layer {
public:
    explicit Qt_widget_handtool(QObject* parent = nullptr, const char* name = nullptr);
    ~Qt_widget_handtool() override;

    static QCursor open_hand_cursor();
    static QCursor closed_hand_cursor();

    bool is_dragging() const { return dragging; }
    // The read-out for the pointer at pixel (px, py): the world distance from
    // the press point, dx > 0 to the right, dy > 0 upwards.
    QString readout(int px, int py) const;

    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void draw() override;

protected:
    void timerEvent(QTimerEvent* e) override;
    void activating() override;
    void deactivating() override;

private:
    // Draws the line and read-out for the pointer at (x, y) in exclusive-or
    // mode; drawing them again erases them. Leaves the pen GREEN.
    void xor_feedback(int x, int y);

    QCursor old_cursor;
    int first_x = 0;
    int first_y = 0;
    int last_x = 0;
    int last_y = 0;
    bool canvas_repainted = true;
    bool dragging = false;
    int timer_id = 0;
};

} // namespace VELK
