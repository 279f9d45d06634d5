#pragma once
// Helpers of the demonstration's tests: menu entries found by their text,
// shown main windows that have caught up with the change counter, a user
// layer that counts its draws, and colour tests on what a canvas shows.
#include "app/my_window.h"
#include "app/point_edit.h"
#include "app/point_extras.h"
#include "app/point_store.h"
#include "app/store_cache.h"
#include "app/tools_toolbar.h"
#include "canvas/qt_widget.h"
#include "canvas/qt_widget_layer.h"
#include "help_viewer/qt_help_window.h"
#include "navigation/qt_widget_history.h"
#include "navigation/qt_widget_standard_toolbar.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace app_test {

// A user layer that only counts how often the canvas lets it draw.
class Draw_counter : public VELK::Qt_widget_layer {
public:
    int draws = 0;
    void draw() override { ++draws; }
};

// The menu of the menu bar titled menu_title, or null.
inline QMenu* menu(QMainWindow& w, const QString& menu_title)
{
    for (QAction* a : w.menuBar()->actions())
        if (a->menu() && a->text() == menu_title)
            return a->menu();
    return nullptr;
}

// The entry entry_text of the menu titled menu_title, or null.
inline QAction* menu_action(QMainWindow& w, const QString& menu_title, const QString& entry_text)
{
    QMenu* m = menu(w, menu_title);
    if (!m)
        return nullptr;
    for (QAction* a : m->actions())
        if (!a->isSeparator() && a->text() == entry_text)
            return a;
    return nullptr;
}

// Chooses a menu entry the way a person does, through its action.
inline void choose(QMainWindow& w, const QString& menu_title, const QString& entry_text)
{
    QAction* a = menu_action(w, menu_title, entry_text);
    QVERIFY2(a, qPrintable(menu_title + " / " + entry_text));
    a->trigger();
}

// Shows w and waits until its timer has caught up with the change counter,
// so that nothing is left to redraw.
inline void show_and_settle(MyWindow& w)
{
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_COMPARE(w.get_seen_change_count(), change_count);
}

inline QToolButton* standard_button(MyWindow& w, const char* name)
{
    return w.get_standard_toolbar()->findChild<QToolButton*>(QString::fromLatin1(name));
}

inline QToolButton* tools_button(MyWindow& w, const char* name)
{
    return w.get_tools_toolbar()->findChild<QToolButton*>(QString::fromLatin1(name));
}

inline int history_size(MyWindow& w) { return int(w.get_standard_toolbar()->history()->atoms().size()); }

// Main windows and help windows that a test opened through the program
// (they have no owner) and that are still there.
// Every test starts from an empty store and an unmoved counter.
inline void reset_shared_state()
{
    point_store.clear();
    point_extras.clear();
    excluded_points.clear();
    point_source.reset();
    point_edit::forget_steps();
    change_count = 0;
}

inline QList<QWidget*> stray_windows()
{
    QList<QWidget*> found;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (qobject_cast<MyWindow*>(t) || qobject_cast<VELK::Qt_help_window*>(t))
            found.append(t);
    return found;
}

inline QList<MyWindow*> layer_windows()
{
    QList<MyWindow*> found;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* w = qobject_cast<MyWindow*>(t))
            if (w->windowTitle() == QLatin1String("Layer[*]"))
                found.append(w);
    return found;
}

// What the canvas shows on the screen.
// Batches from this many points on use the drawing threads, and stores
// from this size on are read from a copy of their points, for as long as it
// lives.
// 0 for neither the threads nor a copy.
struct Threads_from {
    explicit Threads_from(std::size_t points)
    {
        VELK::Qt_widget::Point_batch::set_threads_from(points);
        Store_cache::shared().set_copy_from(points == 0 ? std::size_t(-1) : points);
    }
    ~Threads_from()
    {
        VELK::Qt_widget::Point_batch::set_threads_from(before);
        Store_cache::shared().set_copy_from(copy_before);
    }
    const std::size_t before = VELK::Qt_widget::Point_batch::threads_from();
    const std::size_t copy_before = Store_cache::shared().copy_from();
};

// The focus frame the canvas draws over it while it has the keyboard focus
// is left out: the picture is what these tests judge (test_tools_menu.cpp
// judges the frame).
inline QImage screen(MyWindow& w)
{
    VELK::Qt_widget* c = w.get_canvas();
    const bool focused = c->hasFocus();
    if (focused)
        c->clearFocus();
    const QImage img = c->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (focused)
        c->setFocus(Qt::OtherFocusReason);
    return img;
}

inline bool is_blue(QRgb c) { return qBlue(c) > 200 && qRed(c) < 80 && qGreen(c) < 80; }
inline bool is_red(QRgb c) { return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80; }
inline bool is_white(QRgb c) { return qRed(c) == 255 && qGreen(c) == 255 && qBlue(c) == 255; }

inline int count_pixels(const QImage& img, const std::function<bool(QRgb)>& pred)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (pred(img.pixel(x, y)))
                ++n;
    return n;
}

// Whether a pixel within radius (a square) of p passes pred.
inline bool any_near(const QImage& img, QPoint p, int radius, const std::function<bool(QRgb)>& pred)
{
    for (int y = p.y() - radius; y <= p.y() + radius; ++y)
        for (int x = p.x() - radius; x <= p.x() + radius; ++x)
            if (img.valid(x, y) && pred(img.pixel(x, y)))
                return true;
    return false;
}

inline QPoint pixel_of(MyWindow& w, double x, double y)
{
    return QPoint(w.get_canvas()->x_pixel(x), w.get_canvas()->y_pixel(y));
}

} // namespace app_test
