#pragma once
// A main window of the demonstration: a canvas showing the shared point
// store and its fitted line, with menus, the navigation and tools toolbars
// and a timer that redraws whenever the store changed.
#include "app/overlay_layers.h"
#include "app/qt_layer_show_ch.h"
#include "canvas/object_metatype.h"

#include <QMainWindow>

#include <cstdint>

class Fit_panel;
class QLabel;
class QMenu;
class Tools_toolbar;

namespace VELK {
class Qt_widget;
class Qt_widget_standard_toolbar;
} // namespace VELK

class MyWindow : public QMainWindow {
    Q_OBJECT
public:
    MyWindow(int w, int h);
    ~MyWindow() override;

    VELK::Qt_widget* get_canvas() const { return canvas; }
    VELK::Qt_widget_standard_toolbar* get_standard_toolbar() const { return standard_toolbar; }
    Tools_toolbar* get_tools_toolbar() const { return tools_toolbar; }
    std::int32_t get_seen_change_count() const { return seen_change_count; }
    Fit_panel* get_fit_panel() const { return fit_panel; }
    QLabel* get_fit_summary() const { return fit_summary; }
    Fit_overlays& get_fit_overlays() { return fit_overlays; }

public slots:
    void new_instance();

private slots:
    void get_new_object(VELK::Object obj);
    void about();
    void aboutQt();
    void howto();
    void new_window();
    void timer_done();
    void gen_points();

private:
    void create_menus();
    // "Generate points...": not a slot, so the design's slots stay as they are.
    void gen_points_with_choices();
    // Asks for timer_done() on the next turn of the event loop when the
    // store changed since the last redraw, once however often it is asked.
    void check_soon();
    QMenu* create_view_menu();
    void show_fit(const Fit_stats& s);
    void keep_canvas_width(int canvas_width);

    VELK::Qt_widget* canvas = nullptr;
    VELK::Qt_widget_standard_toolbar* standard_toolbar = nullptr;
    Tools_toolbar* tools_toolbar = nullptr;
    std::int32_t seen_change_count = 0;
    bool check_pending = false;
    Fit_panel* fit_panel = nullptr;
    QLabel* fit_summary = nullptr;
    Fit_overlays fit_overlays;
    Qt_layer_show_ch display_layer;
};

// Makes window the program's first window and shows it: the caption, the
// icon and mouse tracking, and closing it ends the event loop even while
// windows opened with "New Window" are still on the screen.
void show_as_first_window(MyWindow& window);
