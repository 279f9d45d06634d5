#include "navigation/qt_widget_handtool.h"

#include "canvas/qt_widget.h"
#include "navigation/navigation_images.h"
#include "canvas/plain_left_button.h"

#include <QMouseEvent>
#include <QPixmap>
#include <QTimerEvent>
#include <charconv>
#include <string>

namespace VELK {

namespace {
constexpr int cursor_refresh_ms = 100;
constexpr int readout_length = 49;
} // namespace

namespace {

// value with six decimals, right-aligned in 20 characters (wider when it
// needs more), in the C locale's digits and point whatever the user's
// locale is: to_chars never looks at the locale, unlike printf.
std::string fixed_20_6(double value)
{
    // The widest double in fixed notation: a sign, 309 digits, the point
    // and six decimals.
    char digits[330];
    const std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6);
    std::string out(digits, r.ptr);
    if (out.size() < 20)
        out.insert(0, 20 - out.size(), ' ');
    return out;
}

} // namespace

QString hand_tool_readout(double dx, double dy)
{
    // Cut at the 49 characters shown, as the read-out always was.
    std::string text = " dx=" + fixed_20_6(dx) + ", dy=" + fixed_20_6(dy);
    if (text.size() > std::size_t(readout_length))
        text.resize(std::size_t(readout_length));
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

Qt_widget_handtool::Qt_widget_handtool(QObject* parent, const char* name) : Qt_widget_layer(parent, name) {}

Qt_widget_handtool::~Qt_widget_handtool() = default;

QCursor Qt_widget_handtool::open_hand_cursor() { return QCursor(QPixmap(hand_xpm), -1, -1); }

QCursor Qt_widget_handtool::closed_hand_cursor() { return QCursor(QPixmap(closed_hand_xpm), -1, -1); }

QString Qt_widget_handtool::readout(int px, int py) const
{
    // Each axis through its own conversion, so the numbers are those of the
    // world points under the two pixels.
    const double dx = widget->x_real(px) - widget->x_real(first_x);
    const double dy = widget->y_real(py) - widget->y_real(first_y);
    return hand_tool_readout(dx, dy);
}

void Qt_widget_handtool::activating()
{
    old_cursor = widget->cursor();
    widget->setCursor(open_hand_cursor());
    canvas_repainted = true;
    timer_id = startTimer(cursor_refresh_ms);
}

void Qt_widget_handtool::deactivating()
{
    widget->setCursor(old_cursor);
    if (timer_id != 0) {
        killTimer(timer_id);
        timer_id = 0;
    }
}

void Qt_widget_handtool::timerEvent(QTimerEvent* e)
{
    // Keeps the hand on the canvas whatever else changed the cursor.
    if (e->timerId() != timer_id)
        return;
    widget->setCursor(dragging ? closed_hand_cursor() : open_hand_cursor());
}

void Qt_widget_handtool::mousePressEvent(QMouseEvent* e)
{
    if (!is_plain_left_button(e))
        return;
    widget->setCursor(closed_hand_cursor());
    if (dragging)
        return;
    const QPoint pos = e->position().toPoint();
    first_x = pos.x();
    first_y = pos.y();
    dragging = true;
}

void Qt_widget_handtool::mouseMoveEvent(QMouseEvent* e)
{
    if (!dragging)
        return;
    const QPoint pos = e->position().toPoint();
    const QPainter::CompositionMode old_op = widget->rasterOp();
    widget->setRasterOp(QPainter::RasterOp_SourceXorDestination);
    widget->lock();
    if (!canvas_repainted)
        xor_feedback(last_x, last_y);
    xor_feedback(pos.x(), pos.y());
    widget->unlock();
    // The colour is not put back: the pen stays GREEN after a drag.
    widget->setRasterOp(old_op);
    last_x = pos.x();
    last_y = pos.y();
    canvas_repainted = false;
}

void Qt_widget_handtool::mouseReleaseEvent(QMouseEvent* e)
{
    if (!is_plain_left_button(e))
        return;
    widget->setCursor(open_hand_cursor());
    // A release without a drag (its press carried a modifier, say) moves
    // nothing.
    if (!dragging)
        return;
    const QPoint pos = e->position().toPoint();
    double x, y, xf, yf;
    widget->x_real(pos.x(), x);
    widget->y_real(pos.y(), y);
    widget->x_real(first_x, xf);
    widget->y_real(first_y, yf);
    // Against the drag, so the content follows the pointer; the redraw
    // wipes the feedback through draw().
    widget->move_center(xf - x, yf - y);
    dragging = false;
}

void Qt_widget_handtool::draw() { canvas_repainted = true; }

void Qt_widget_handtool::xor_feedback(int x, int y)
{
    // No antialiasing of lines or text: blended pixels would not flip back
    // exactly when the same feedback is drawn a second time.
    QPainter& p = widget->get_painter();
    const QPainter::RenderHints hints = p.renderHints();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    *widget << GRAY;
    p.drawLine(first_x, first_y, x, y);
    *widget << GREEN;
    p.drawText(x, y, readout(x, y));
    p.setRenderHint(QPainter::Antialiasing, hints.testFlag(QPainter::Antialiasing));
    p.setRenderHint(QPainter::TextAntialiasing, hints.testFlag(QPainter::TextAntialiasing));
}

} // namespace VELK
