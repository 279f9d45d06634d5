#pragma once
// The focus tool: a left click makes the clicked world point the centre of
// the view, at the same scales. While it is active the cursor plays three
// frames of corner brackets closing in on a point.
#include "canvas/qt_widget_layer.h"

#include <QCursor>

namespace VELK {

class Qt_widget_focus : public Qt_widget_layer {
public:
    explicit Qt_widget_focus(QObject* parent = nullptr, const char* name = nullptr);
    ~Qt_widget_focus() override;

    // Animation frame i, 1 to 3.
    const QCursor& frame(int i) const { return focus_cursors[i - 1]; }
    // The frame the next timer tick shows; 0 before the first activation.
    int next_frame() const { return cursor_step; }

    void mousePressEvent(QMouseEvent* e) override;

protected:
    void timerEvent(QTimerEvent* e) override;
    void activating() override;
    void deactivating() override;

private:
    QCursor focus_cursors[3];
    int cursor_step = 0;
    QCursor old_cursor;
    int timer_id = 0;
};

} // namespace VELK
