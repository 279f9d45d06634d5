#pragma once
// Shared pieces of the canvas tests: a shown canvas of fixed size, a counter
// of real paints, a layer that records what reaches it, and event builders.
#include "canvas/qt_widget.h"
#include "canvas/qt_widget_layer.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QStringList>
#include <QWheelEvent>
#include <QtTest>

#include <functional>
#include <memory>

namespace canvas_test {

// A top-level canvas of the given size, shown and exposed, with nothing
// pending in the event queue.
inline std::unique_ptr<VELK::Qt_widget> shown_canvas(int w = 500, int h = 400)
{
    auto canvas = std::make_unique<VELK::Qt_widget>();
    canvas->resize(w, h);
    canvas->show();
    if (!QTest::qWaitForWindowExposed(canvas.get()))
        qWarning("canvas window not exposed");
    QCoreApplication::processEvents();
    return canvas;
}

// Resizes a shown canvas and waits until the toolkit has delivered the size.
inline bool resize_shown(VELK::Qt_widget& canvas, int w, int h)
{
    canvas.resize(w, h);
    for (int i = 0; i < 100 && canvas.size() != QSize(w, h); ++i)
        QTest::qWait(10);
    QCoreApplication::processEvents();
    return canvas.size() == QSize(w, h);
}

// Counts the paint events that really reach a widget.
class Paint_counter : public QObject {
public:
    explicit Paint_counter(QWidget* w) { w->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// What the screen shows of the canvas, as the window system has it.
inline QImage screen_picture(QWidget& w)
{
    return w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

inline QImage pixmap_picture(const VELK::Qt_widget& c)
{
    return c.get_pixmap().toImage().convertToFormat(QImage::Format_RGB32);
}

// A layer that writes "<name>.<what>" to a shared log for every handler,
// draw and hook that reaches it; its event() logs only the nine kinds of
// input that the canvas has handlers for.
class Recording_layer : public VELK::Qt_widget_layer {
public:
    Recording_layer(const QString& name_, QStringList* log_) : name(name_), log(log_) {}

    std::function<void(QMouseEvent*)> on_press;
    std::function<void()> on_draw;
    // The type of every event handed to event(), of any kind.
    QList<QEvent::Type> seen_types;

    void mousePressEvent(QMouseEvent* e) override
    {
        note("mousePressEvent");
        if (on_press)
            on_press(e);
    }
    void mouseReleaseEvent(QMouseEvent*) override { note("mouseReleaseEvent"); }
    void wheelEvent(QWheelEvent*) override { note("wheelEvent"); }
    void mouseDoubleClickEvent(QMouseEvent*) override { note("mouseDoubleClickEvent"); }
    void mouseMoveEvent(QMouseEvent*) override { note("mouseMoveEvent"); }
    void keyPressEvent(QKeyEvent*) override { note("keyPressEvent"); }
    void keyReleaseEvent(QKeyEvent*) override { note("keyReleaseEvent"); }
    void enterEvent(QEvent*) override { note("enterEvent"); }
    void leaveEvent(QEvent*) override { note("leaveEvent"); }
    bool event(QEvent* e) override
    {
        seen_types.append(e->type());
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Enter:
        case QEvent::Leave:
            note("event");
            break;
        case QEvent::DeferredDelete:
            note("deferred delete");
            break;
        default:
            break;
        }
        return Qt_widget_layer::event(e);
    }
    void draw() override
    {
        note("draw");
        if (on_draw)
            on_draw();
    }

protected:
    void activating() override
    {
        note(QStringLiteral("activating(active=%1,eats=%2)").arg(int(active)).arg(int(eats_events)));
    }
    void deactivating() override { note(QStringLiteral("deactivating(active=%1)").arg(int(active))); }

private:
    void note(const QString& what)
    {
        if (log)
            log->append(name + QLatin1Char('.') + what);
    }
    QString name;
    QStringList* log;
};

// Sends a mouse event through the application, as the window system would.
inline bool send_mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
                       Qt::KeyboardModifiers modifiers, QPoint pos)
{
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, modifiers);
    return QApplication::sendEvent(w, &e);
}

inline bool press(QWidget* w, QPoint pos, Qt::MouseButton button = Qt::LeftButton,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return send_mouse(w, QEvent::MouseButtonPress, button, button, modifiers, pos);
}

// A point mark drawn with the painter's own calls, as the drawing table
// defines it; the caller's brush is left as it was.
inline void reference_mark(QPainter& p, int style, int s, int px, int py)
{
    const int h = s / 2;
    const QBrush callers = p.brush();
    switch (style) {
    case VELK::PIXEL:
        p.drawPoint(px, py);
        break;
    case VELK::CROSS:
        p.drawLine(px - h, py - h, px + h, py + h);
        p.drawLine(px - h, py + h, px + h, py - h);
        break;
    case VELK::PLUS:
        p.drawLine(px, py - h, px, py + h);
        p.drawLine(px - h, py, px + h, py);
        break;
    case VELK::CIRCLE:
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(px - h, py - h, s, s);
        break;
    case VELK::DISC:
        p.setBrush(QBrush(p.pen().color(), Qt::SolidPattern));
        p.drawEllipse(px - h, py - h, s, s);
        break;
    case VELK::SQUARE:
        p.setBrush(Qt::NoBrush);
        p.drawRect(px - h, py - h, s, s);
        break;
    case VELK::FILLED_SQUARE:
        p.setBrush(QBrush(p.pen().color(), Qt::SolidPattern));
        p.drawRect(px - h, py - h, s, s);
        break;
    default:
        break;
    }
    p.setBrush(callers);
}

} // namespace canvas_test
