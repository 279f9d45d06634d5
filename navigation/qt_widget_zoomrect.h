#pragma once
// The zoom-rectangle tool: drag a rectangle with the left button and the
// canvas shows that rectangle's world extent. A green rubber band follows the
// pointer; Escape abandons the drag.
#include "canvas/qt_widget_layer.h"

#include <QCursor>
#include <QWidget>

namespace VELK {

class Qt_widget_zoomrect : public Qt_widget_layer {
public:
    explicit Qt_widget_zoomrect(QObject* parent = nullptr, const char* name = nullptr);
    ~Qt_widget_zoomrect() override;

    bool is_dragging() const { return dragging; }

    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void draw() override;

protected:
    void activating() override;
    void deactivating() override;

private:
    // Draws the band from the first corner to (x, y) in exclusive-or mode;
    // drawing the same band again erases it.
    void xor_band(int x, int y);
    // Takes the band off the pixmap, if one is there.
    void erase_band();

    int first_x = 0;
    int first_y = 0;
    int last_x = 0;
    int last_y = 0;
    bool canvas_repainted = true;
    bool dragging = false;
    Qt::FocusPolicy old_policy = Qt::NoFocus;
    QCursor old_cursor;
};

} // namespace VELK
