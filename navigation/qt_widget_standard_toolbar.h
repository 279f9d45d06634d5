#pragma once
// The ready-made navigation toolbar of one canvas: history back and forward,
// zoom in and out by two, a choice among the zoom-rectangle, focus and pan
// tools (or none), and a switch for the pointer's coordinates in the main
// window's status bar. It creates the four navigation layers and the canvas's
// view history and binds its buttons to them.
#include <QToolBar>

class QButtonGroup;
class QMainWindow;
class QToolButton;

namespace VELK {

class Qt_widget;
class Qt_widget_history;

class Qt_widget_standard_toolbar : public QToolBar {
    Q_OBJECT
public:
    // main_window may be null: the toolbar then has no coordinates display.
    Qt_widget_standard_toolbar(Qt_widget* canvas, QMainWindow* main_window = nullptr,
                               const char* name = nullptr);
    ~Qt_widget_standard_toolbar() override;

    Qt_widget_history* history() const { return view_history; }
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
    Qt_widget* canvas;
    Qt_widget_history* view_history = nullptr;
    QButtonGroup* button_group = nullptr;
    QToolButton* nolayer_button = nullptr;
    int last_clicked_id = 0;
};

} // namespace VELK
