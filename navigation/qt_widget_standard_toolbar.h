#pragma once
// The ready-made navigation toolbar of one canvas: history back and forward,
// zoom in and out by two, a choice among the zoom-rectangle, focus and pan
// tools (or none), and a switch for the pointer's coordinates in the main
// window's status bar. It creates the four navigation layers and the canvas's
// view history and binds its buttons to them.
#include <QToolBar>

#include <functional>
#include <optional>

class QButtonGroup;
class QMainWindow;
class QToolButton;

namespace VELK {

class Qt_widget;
class Qt_widget_focus;
class Qt_widget_handtool;
class Qt_widget_history;
class Qt_widget_show_mouse_coordinates;
class Qt_widget_view_navigation;
class Qt_widget_zoomrect;

// A box in world coordinates, with min <= max on both axes.
struct World_box {
    double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
};

// A point in world coordinates.
struct World_point {
    double x = 0, y = 0;
};

// The window "View All" shows for the points' box: the box with a margin of
// 5 % of its extent on each side. Without points it is the square from -1
// to 1. A single point, or points along one axis, get the other axis's
// extent, or a small one around them; every window has finite edges and a
// half extent between a billionth of its distance from the origin and
// widest. Points that spread wider than that get the widest window, on each
// such axis around centre (where the points are: their centroid, which their
// fitted line passes through) or, without one, around the middle of the box.
World_box view_all_window(const std::optional<World_box>& points,
                          const std::optional<World_point>& centre = std::nullopt, double widest = 2e299);

// Names the button a toolbar shows for the buttons it has no room for
// ("More Buttons"), which the toolkit leaves without a name for assistive
// technology.
void name_toolbar_extension(QToolBar& toolbar);

class Qt_widget_standard_toolbar : public QToolBar {
    Q_OBJECT
public:
    // main_window may be null: the toolbar then has no coordinates display.
    Qt_widget_standard_toolbar(Qt_widget* canvas, QMainWindow* main_window = nullptr, const char* name = nullptr);
    ~Qt_widget_standard_toolbar() override;

    Qt_widget_history* history() const { return view_history; }
    Qt_widget_view_navigation* view_navigation() const { return view_layer; }

    // Where "View All" learns the box of the points to show: the canvas
    // does not know them. Without it, or when it has none, View All shows
    // the square from -1 to 1.
    using Points_box = std::function<std::optional<World_box>()>;
    void set_points_box(Points_box box) { points_box = std::move(box); }
    // Where View All centres points that spread wider than the widest view
    // the canvas can show; without it, the middle of their box.
    using Points_centre = std::function<std::optional<World_point>()>;
    void set_points_centre(Points_centre centre) { points_centre = std::move(centre); }
    // What the status bar says when the points spread wider than the view
    // View All shows.
    static QString too_wide_message();
    // One new view of all the points, or the widest view the canvas can show
    // of points that spread wider, said in the status bar; nothing while a
    // drag holds the view.
    void view_all();
    // A drag moves the view, the zoom rectangle's, the pan tool's or the
    // middle button's: until its release the view changes by it alone.
    bool view_held() const;
    QButtonGroup* tool_group() const { return button_group; }
    int get_last_clicked_id() const { return last_clicked_id; }

public slots:
    void back();
    void forward();
    void clear_history();

private slots:
    void zoomin();
    void zoomout();
    void group_clicked(int i);

private:
    // The constructor's steps.
    Qt_widget_focus* attach_tools();
    Qt_widget_show_mouse_coordinates* attach_coordinates();
    void add_buttons(QToolButton** buttons);
    void group_tool_buttons(QToolButton* const* buttons);
    void connect_history(QToolButton* back, QToolButton* forward);
    void attach_view_navigation();

    Qt_widget* canvas;
    Qt_widget_history* view_history = nullptr;
    QButtonGroup* button_group = nullptr;
    QToolButton* nolayer_button = nullptr;
    int last_clicked_id = 0;
    Qt_widget_view_navigation* view_layer = nullptr;
    Qt_widget_zoomrect* zoomrect_layer = nullptr;
    Qt_widget_handtool* handtool_layer = nullptr;
    Points_box points_box;
    Points_centre points_centre;
    QMainWindow* main_window = nullptr;
};

} // namespace VELK
