#pragma once
// A main window of the navigation tests: a shown 500 by 500 canvas with the
// window from -1 to 1, a user layer that paints a pattern (so exclusive-or
// feedback has something to spoil) and counts the events it receives, and
// the standard toolbar.
#include "canvas/qt_widget.h"
#include "canvas/qt_widget_layer.h"
#include "navigation/qt_widget_standard_toolbar.h"

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace nav_test {

class Pattern_layer : public VELK::Qt_widget_layer {
public:
    int presses = 0;
    int moves = 0;
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void mouseMoveEvent(QMouseEvent*) override { ++moves; }
    void draw() override
    {
        QPainter& p = widget->get_painter();
        const QColor colours[] = {Qt::red, Qt::blue, Qt::yellow, Qt::darkGreen, Qt::black};
        for (int i = 0; i < 25; ++i)
            p.fillRect(i * 20, (i * 37) % 500, 20, 120, colours[i % 5]);
    }
};

struct Nav_window {
    // Declared first so that it outlives the canvas.
    Pattern_layer pattern;
    QMainWindow window;
    VELK::Qt_widget* canvas = nullptr;
    VELK::Qt_widget_standard_toolbar* toolbar = nullptr;

    Nav_window()
    {
        canvas = new VELK::Qt_widget(&window, "canvas");
        canvas->setFixedSize(500, 500);
        window.setCentralWidget(canvas);
        toolbar = new VELK::Qt_widget_standard_toolbar(canvas, &window, "ST");
        canvas->attach(&pattern);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        canvas->set_window(-1, 1, -1, 1);
    }

    QToolButton* button(const char* name) const { return toolbar->findChild<QToolButton*>(name); }

    template <class Layer = VELK::Qt_widget_layer>
    Layer* layer(const char* name) const
    {
        return dynamic_cast<Layer*>(toolbar->findChild<VELK::Qt_widget_layer*>(name));
    }

    void click(const char* name) const { QTest::mouseClick(button(name), Qt::LeftButton); }

    QImage picture() const { return canvas->get_pixmap().toImage(); }
    QString status() const { return window.statusBar()->currentMessage(); }

    // QTest reads the pixel (0, 0) as "the centre": press and release
    // elsewhere.
    void press(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton) const
    {
        QTest::mousePress(canvas, b, mods, p);
    }
    void release(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton) const
    {
        QTest::mouseRelease(canvas, b, mods, p);
    }
    // QTest moves without a button go through the platform cursor; a move
    // event sent straight to the canvas does not depend on it.
    void move(QPoint p, Qt::MouseButtons held = Qt::LeftButton) const
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(canvas->mapToGlobal(p)), Qt::NoButton, held,
                      Qt::NoModifier);
        QApplication::sendEvent(canvas, &e);
    }
    void leave() const
    {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(canvas, &e);
    }
};

inline std::unique_ptr<Nav_window> make_window() { return std::make_unique<Nav_window>(); }

// Rows of presses that no navigation tool reacts to: the left button with
// Shift, Control or Alt held, and the right button. (A drag with the middle
// button pans the view whatever tool is on.)
inline void add_non_plain_press_rows()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("button");
    QTest::newRow("shift") << int(Qt::ShiftModifier) << int(Qt::LeftButton);
    QTest::newRow("control") << int(Qt::ControlModifier) << int(Qt::LeftButton);
    QTest::newRow("alt") << int(Qt::AltModifier) << int(Qt::LeftButton);
    QTest::newRow("right button") << int(Qt::NoModifier) << int(Qt::RightButton);
}

} // namespace nav_test
