/*
 * Turns a plain left click into a new view centre and animates the cursor while the tool is
 * active. Activation saves the canvas's cursor and starts a timer, whose ticks cycle through three
 * cursors built once in the constructor. Deactivation puts the saved cursor back, so it relies on
 * an activation having come first.
 */
#include "navigation/qt_widget_focus.h"

#include "canvas/qt_widget.h"
#include "navigation/navigation_images.h"
#include "canvas/plain_left_button.h"

#include <QBitmap>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimerEvent>

namespace VELK {

namespace {

constexpr int frame_interval_ms = 200;

// The black pixels of the mask are the visible part of the picture.
QCursor masked_cursor(const char* const* picture_xpm, const char* const* mask_xpm)
{
    QPixmap picture(picture_xpm);
    picture.setMask(QBitmap::fromImage(QImage(mask_xpm)));
    // A hot spot of -1, -1 tells Qt to use the picture's centre, (16, 16) for a 32 by 32 frame.
    return QCursor(picture, -1, -1);
}

} // namespace

Qt_widget_focus::Qt_widget_focus(QObject* parent, const char* name) : Qt_widget_layer(parent, name)
{
    focus_cursors[0] = masked_cursor(focus_frame1_xpm, focus_frame1_mask_xpm);
    focus_cursors[1] = masked_cursor(focus_frame2_xpm, focus_frame2_mask_xpm);
    focus_cursors[2] = masked_cursor(focus_frame3_xpm, focus_frame3_mask_xpm);
}

Qt_widget_focus::~Qt_widget_focus() = default;

void Qt_widget_focus::activating()
{
    // The cursor keeps its look until the first tick.
    old_cursor = widget->cursor();
    timer_id = startTimer(frame_interval_ms);
    cursor_step = 1;
}

void Qt_widget_focus::deactivating()
{
    widget->setCursor(old_cursor);
    // Zero means no timer is running; resetting the id keeps a repeated deactivation from killing
    // a timer twice.
    if (timer_id != 0) {
        killTimer(timer_id);
        timer_id = 0;
    }
}

void Qt_widget_focus::timerEvent(QTimerEvent* e)
{
    if (e->timerId() != timer_id || cursor_step < 1 || cursor_step > 3)
        return;
    widget->setCursor(focus_cursors[cursor_step - 1]);
    // Steps run 1, 2, 3 and back to 1: 3 % 3 + 1 = 1.
    cursor_step = cursor_step % 3 + 1;
}

void Qt_widget_focus::mousePressEvent(QMouseEvent* e)
{
    if (!is_plain_left_button(e))
        return;
    const QPoint pos = e->position().toPoint();
    double x, y;
    widget->x_real(pos.x(), x);
    widget->y_real(pos.y(), y);
    widget->set_center(x, y);
}

} // namespace VELK
