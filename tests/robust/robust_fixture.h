#pragma once
// Shown main windows of the program and the checks that must hold whatever
// the user did to them: a finite, ordered view, no drawing batch left open,
// a view history whose position and buttons agree, only finite points.
#include "app/my_window.h"
#include "app/point_store.h"
#include "canvas/qt_widget.h"
#include "navigation/qt_widget_history.h"
#include "navigation/qt_widget_standard_toolbar.h"

#include <QApplication>
#include <QMouseEvent>
#include <QString>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <memory>

namespace robust_test {

struct App_window {
    std::unique_ptr<MyWindow> window;

    App_window() : window(std::make_unique<MyWindow>(500, 500))
    {
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            qWarning("window not exposed");
    }

    VELK::Qt_widget* canvas() const { return window->get_canvas(); }
    VELK::Qt_widget_standard_toolbar* toolbar() const { return window->get_standard_toolbar(); }
    VELK::Qt_widget_history* history() const { return toolbar()->history(); }
    QToolButton* button(const char* name) const { return window->findChild<QToolButton*>(name); }
    void click(const char* name) const { button(name)->click(); }

    void send_mouse(QEvent::Type type, QPoint p, Qt::MouseButton b = Qt::LeftButton,
                    Qt::MouseButtons held = Qt::LeftButton, Qt::KeyboardModifiers mods = Qt::NoModifier) const
    {
        QMouseEvent e(type, QPointF(p), QPointF(canvas()->mapToGlobal(p)), b, held, mods);
        QApplication::sendEvent(canvas(), &e);
    }
    void press(QPoint p) const { send_mouse(QEvent::MouseButtonPress, p); }
    void move(QPoint p) const { send_mouse(QEvent::MouseMove, p, Qt::NoButton); }
    void release(QPoint p) const { send_mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }
    void drag(QPoint from, QPoint to) const
    {
        press(from);
        move(to);
        release(to);
    }
};

inline bool ordered(double lo, double hi) { return std::isfinite(lo) && std::isfinite(hi) && lo < hi; }

// Empty when the canvas shows a usable view, else what is wrong with it.
inline QString view_fault(const VELK::Qt_widget* c)
{
    if (!ordered(c->x_min(), c->x_max()) || !ordered(c->y_min(), c->y_max()))
        return QString("effective window x %1..%2 y %3..%4")
            .arg(c->x_min(), 0, 'g', 17)
            .arg(c->x_max(), 0, 'g', 17)
            .arg(c->y_min(), 0, 'g', 17)
            .arg(c->y_max(), 0, 'g', 17);
    if (!ordered(c->req_x_min(), c->req_x_max()) || !ordered(c->req_y_min(), c->req_y_max()))
        return QString("requested window x %1..%2 y %3..%4")
            .arg(c->req_x_min(), 0, 'g', 17)
            .arg(c->req_x_max(), 0, 'g', 17)
            .arg(c->req_y_min(), 0, 'g', 17)
            .arg(c->req_y_max(), 0, 'g', 17);
    if (!(c->x_scale() > 0) || !std::isfinite(c->x_scale()) || !(c->y_scale() > 0) || !std::isfinite(c->y_scale()))
        return QString("scales %1, %2").arg(c->x_scale()).arg(c->y_scale());
    return {};
}

// Empty when neighbouring pixel columns and rows map to distinct, increasing
// world coordinates (x growing rightwards, y growing upwards).
inline QString pixel_fault(const VELK::Qt_widget* c)
{
    for (int px = 0; px + 1 < c->width(); ++px)
        if (!(c->x_real(px + 1) > c->x_real(px)))
            return QString("columns %1 and %2 both map to x = %3").arg(px).arg(px + 1).arg(c->x_real(px), 0, 'g', 17);
    for (int py = 0; py + 1 < c->height(); ++py)
        if (!(c->y_real(py + 1) < c->y_real(py)))
            return QString("rows %1 and %2 both map to y = %3").arg(py).arg(py + 1).arg(c->y_real(py), 0, 'g', 17);
    return {};
}

// Empty when the history's position is valid and Back and Forward are
// enabled exactly when a step that way is possible.
inline QString history_fault(const MyWindow* w)
{
    const VELK::Qt_widget_history* h = w->get_standard_toolbar()->history();
    const int n = int(h->atoms().size());
    const int i = h->current_index();
    if (n == 0 ? i != -1 : (i < 0 || i >= n))
        return QString("position %1 of %2 views").arg(i).arg(n);
    const bool back = w->findChild<QToolButton*>("History Back")->isEnabled();
    if (back != (n > 0 && i > 0))
        return QString("Back %1 at view %2 of %3").arg(back ? "enabled" : "disabled").arg(i).arg(n);
    const bool forward = w->findChild<QToolButton*>("History Forward")->isEnabled();
    if (forward != (n > 0 && i < n - 1))
        return QString("Forward %1 at view %2 of %3").arg(forward ? "enabled" : "disabled").arg(i).arg(n);
    for (const VELK::History_atom& a : h->atoms())
        if (!ordered(a.x_min, a.x_max) || !ordered(a.y_min, a.y_max))
            return QString("saved view x %1..%2 y %3..%4").arg(a.x_min).arg(a.x_max).arg(a.y_min).arg(a.y_max);
    return {};
}

inline QString history_fault(const App_window& w) { return history_fault(w.window.get()); }

inline QString store_fault()
{
    for (const Point& p : point_store)
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            return QString("point (%1, %2) in the store").arg(p.x()).arg(p.y());
    return {};
}

} // namespace robust_test
