#pragma once
// A main window of the demonstration: a canvas showing the shared point
// store and its fitted line, with menus, the navigation and tools toolbars
// and a timer that redraws whenever the store changed.
#include "app/fit_summary_label.h"
#include "app/overlay_layers.h"
#include "app/qt_layer_show_ch.h"
#include "canvas/object_metatype.h"

#include <QMainWindow>
#include <QStringList>

#include <cstdint>

class Fit_panel;
class QDragEnterEvent;
class QAction;
class QDropEvent;
class QImage;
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
    Fit_summary_label* get_fit_summary() const { return fit_summary; }
    Fit_overlays& get_fit_overlays() { return fit_overlays; }

    // Opens files as the command line and a drop do: all or nothing, the
    // first replacing the points unless add, the view fitted to them.
    bool open_files(const QStringList& files, bool add);
    // Whether this window's title names the document (the first window).
    void show_document_title();
    // The picture of the canvas, user layers only, as printing draws it.
    QImage picture();
    // Writes the picture to file as PNG, SVG or PDF by its extension.
    bool export_picture_to(const QString& file, QString& error);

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

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    // The entries beyond the first menus' own, connected by function pointer.
    void open_points();
    void add_points_from_file();
    void save_points();
    void save_points_as();
    void export_picture();
    void copy_points();
    void copy_picture();
    void paste_points();
    void update_title();

    void create_menus();
    // "Generate points...": not a slot, so the window's meta-object keeps its slots as they were.
    void gen_points_with_choices();
    // Asks for timer_done() on the next turn of the event loop when the
    // store changed since the last redraw, once however often it is asked.
    void check_soon();
    QMenu* create_view_menu();
    void show_fit(const Fit_stats& s);
    void keep_canvas_width(int canvas_width);
    void add_file_entries(QMenu* file);
    void add_edit_entries(QMenu* edit);
    // The Edit menu's "Exclude" submenu, and its tool entries tied to the
    // tools toolbar's buttons once it is there.
    void add_exclude_entries(QMenu* edit);
    void connect_exclude_entries();
    // Ctrl+E: the point nearest the pointer, if it is over the canvas.
    void toggle_point_under_pointer();
    // One new view: the points' bounding box with a small margin.
    void view_all_points();

    VELK::Qt_widget* canvas = nullptr;
    VELK::Qt_widget_standard_toolbar* standard_toolbar = nullptr;
    Tools_toolbar* tools_toolbar = nullptr;
    std::int32_t seen_change_count = 0;
    bool check_pending = false;
    Fit_panel* fit_panel = nullptr;
    Fit_summary_label* fit_summary = nullptr;
    Fit_overlays fit_overlays;
    bool document_title = false;
    Qt_layer_show_ch display_layer;
    QAction* exclude_entry = nullptr;
    QAction* include_entry = nullptr;
};

// Makes window the program's first window and shows it: the caption, the
// icon and mouse tracking, and closing it ends the event loop even while
// windows opened with "New Window" are still on the screen.
void show_as_first_window(MyWindow& window);
