#pragma once
// The demonstration's own toolbar, titled "Tools": "Input Point" switches
// the point input on (and is on at the start, as the input is),
// "Deactivate Layer" takes the exclusive group's one on position and so
// switches it off. "Move Point" and "Delete Point", after "Input Point" in
// the same group, edit the points already there; "Exclude Points" and
// "Include Points", last, leave points out of the fit and bring them back.
#include "app/point_tools.h"
#include "app/point_tools_exclude.h"
#include "canvas/qt_widget_get_point.h"
#include "kernel/cartesian.h"

#include <QToolBar>

class QButtonGroup;
class QMainWindow;
class QToolButton;

namespace VELK {
class Qt_widget;
}

class Tools_toolbar : public QToolBar {
    Q_OBJECT
public:
    Tools_toolbar(VELK::Qt_widget* canvas, QMainWindow* main_window);

    QToolButton* button(int i) const { return buttons[i]; }
    QButtonGroup* group() const { return button_group; }
    VELK::Qt_widget_get_point<VELK::Cartesian<double>>& point_input() { return point_input_layer; }
    Point_move_layer& move_tool() { return move_layer; }
    Point_delete_layer& delete_tool() { return delete_layer; }
    Point_exclude_layer& exclude_tool() { return exclude_layer; }
    Point_exclude_layer& include_tool() { return include_layer; }

    // The buttons' places in the group, for the entries that choose them.
    static constexpr int deactivate_button = 0;
    static constexpr int exclude_button = 4;
    static constexpr int include_button = 5;

private:
    QToolButton* buttons[10] = {};
    QButtonGroup* button_group = nullptr;
    VELK::Qt_widget* canvas = nullptr;
    int button_count = 0;
    VELK::Qt_widget_get_point<VELK::Cartesian<double>> point_input_layer;
    Point_move_layer move_layer;
    Point_delete_layer delete_layer;
    Point_exclude_layer exclude_layer{Point_exclude_layer::Mode::exclude};
    Point_exclude_layer include_layer{Point_exclude_layer::Mode::include};
};
