#include "navigation/qt_widget_standard_toolbar.h"

#include "canvas/qt_widget.h"
#include "navigation/navigation_images.h"
#include "navigation/qt_widget_focus.h"
#include "navigation/qt_widget_handtool.h"
#include "navigation/qt_widget_history.h"
#include "navigation/qt_widget_show_mouse_coordinates.h"
#include "navigation/qt_widget_view_navigation.h"
#include "navigation/qt_widget_zoomrect.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QIcon>
#include <QMainWindow>
#include <QPixmap>
#include <QStatusBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace VELK {

namespace {

// An icon set holds a small and a large picture; a single picture lets the
// toolkit derive the other sizes.
QIcon make_icon(const char* const* small_xpm, const char* const* large_xpm)
{
    QIcon icon;
    if (small_xpm)
        icon.addPixmap(QPixmap(small_xpm));
    icon.addPixmap(QPixmap(large_xpm));
    return icon;
}

// A toggle button drives its layer through the layer's stateChanged slot:
// 2 when it goes on, 0 when it goes off.
void follow(QToolButton* button, Qt_widget_layer* layer)
{
    QObject::connect(button, &QToolButton::toggled, layer, [layer](bool on) { layer->stateChanged(on ? 2 : 0); });
}

enum Button_index {
    back_button,
    forward_button,
    zoomin_button,
    zoomout_button,
    nolayer,
    zoomrect_tool,
    focus_tool,
    hand_tool,
    mouse_button,
    view_all_button,
    button_count
};

} // namespace

Qt_widget_standard_toolbar::Qt_widget_standard_toolbar(Qt_widget* canvas_, QMainWindow* main_window_, const char* name)
    : QToolBar(main_window_), canvas(canvas_), main_window(main_window_)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    if (main_window)
        main_window->addToolBar(Qt::TopToolBarArea, this);
    setWindowTitle(tr("Navigation"));
    // The pictures are pixel drawings: shown at their own size they stay sharp.
    setIconSize(QSize(32, 32));
    name_toolbar_extension(*this);

    Qt_widget_focus* focus = attach_tools();
    Qt_widget_show_mouse_coordinates* coordinates = attach_coordinates();
    QToolButton* buttons[button_count];
    add_buttons(buttons);
    group_tool_buttons(buttons);

    // The buttons are connected only once they show their first state, so
    // turning "nolayer" and "mouse" on activates nothing.
    buttons[mouse_button]->setCheckable(true);
    buttons[mouse_button]->toggle();
    follow(buttons[zoomrect_tool], zoomrect_layer);
    follow(buttons[focus_tool], focus);
    follow(buttons[hand_tool], handtool_layer);
    if (coordinates)
        follow(buttons[mouse_button], coordinates);

    connect_history(buttons[back_button], buttons[forward_button]);
    attach_view_navigation();
}

// The focus, zoom rectangle and hand tools, attached to the canvas and
// switched off; returns the focus tool.
Qt_widget_focus* Qt_widget_standard_toolbar::attach_tools()
{
    auto* focus = new Qt_widget_focus(this, "focuslayer");
    auto* zoomrect = zoomrect_layer = new Qt_widget_zoomrect(this, "zoomrectlayer");
    auto* handtool = handtool_layer = new Qt_widget_handtool(this, "handtoollayer");
    // Attaching activates each tool; switching them off again in this order
    // leaves the canvas with the cross cursor the hand tool saved.
    canvas->attach_standard(focus);
    canvas->attach_standard(zoomrect);
    canvas->attach_standard(handtool);
    focus->deactivate();
    zoomrect->deactivate();
    handtool->deactivate();
    return focus;
}

// The pointer's coordinates in the main window's status bar; none without
// a main window.
Qt_widget_show_mouse_coordinates* Qt_widget_standard_toolbar::attach_coordinates()
{
    if (!main_window)
        return nullptr;
    main_window->statusBar();
    auto* coordinates = new Qt_widget_show_mouse_coordinates(*main_window, this, "showcoordlayer");
    canvas->attach_standard(coordinates);
    // The coordinates go along with any tool and never keep events from
    // the user layers.
    coordinates->set_eats_events(false);
    canvas->setMouseTracking(true);
    return coordinates;
}

// The buttons in their order, with their pictures, names and separators;
// those that act by themselves connected to their slots.
void Qt_widget_standard_toolbar::add_buttons(QToolButton** buttons)
{
    struct Button_spec {
        const char* name;
        const char* label;
        const char* const* small_xpm;
        const char* const* large_xpm;
        bool separator_before;
        void (Qt_widget_standard_toolbar::*clicked)();
    };
    static const Button_spec specs[button_count] = {
        {"History Back", QT_TR_NOOP("History Back"), back_small_xpm, back_large_xpm, false, nullptr},
        {"History Forward", QT_TR_NOOP("History Forward"), forward_small_xpm, forward_large_xpm, false, nullptr},
        {"Zoom in", QT_TR_NOOP("Scaling factor X2"), nullptr, zoomin_xpm, true, &Qt_widget_standard_toolbar::zoomin},
        {"Zoom out", QT_TR_NOOP("Scaling factor 1/2"), nullptr, zoomout_xpm, false,
         &Qt_widget_standard_toolbar::zoomout},
        {"nolayer", QT_TR_NOOP("Deactivate Standard Layer"), nolayer_small_xpm, nolayer_large_xpm, true, nullptr},
        {"focus on region", QT_TR_NOOP("Focus on region"), nullptr, zoomrect_xpm, false, nullptr},
        {"focus", QT_TR_NOOP("Focus on point"), nullptr, focus_xpm, false, nullptr},
        {"handtool", QT_TR_NOOP("Pan tool"), nullptr, hand_xpm, false, nullptr},
        {"mouse", QT_TR_NOOP("Mouse Coordinates"), nullptr, coordinates_xpm, true, nullptr},
        {"View All", QT_TR_NOOP("View All"), nullptr, view_all_xpm, false, &Qt_widget_standard_toolbar::view_all},
    };
    for (int i = 0; i < button_count; ++i) {
        const Button_spec& spec = specs[i];
        if (spec.separator_before)
            addSeparator();
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(spec.name));
        button->setIcon(make_icon(spec.small_xpm, spec.large_xpm));
        button->setText(tr(spec.label));
        button->setToolTip(tr(spec.label));
        addWidget(button);
        if (spec.clicked)
            connect(button, &QToolButton::clicked, this, spec.clicked);
        buttons[i] = button;
    }
}

// "nolayer" and the three tools, one of them on at a time; "nolayer" first.
void Qt_widget_standard_toolbar::group_tool_buttons(QToolButton* const* buttons)
{
    button_group = new QButtonGroup();
    button_group->setObjectName("My_group");
    for (int id = 0; id < 4; ++id) {
        buttons[nolayer + id]->setCheckable(true);
        button_group->addButton(buttons[nolayer + id], id);
    }
    button_group->setExclusive(true);
    connect(button_group, &QButtonGroup::idClicked, this, &Qt_widget_standard_toolbar::group_clicked);
    nolayer_button = buttons[nolayer];
    nolayer_button->setChecked(true);
}

// The canvas's view history, moved through by back and forward, which are
// enabled while there is a view to go to.
void Qt_widget_standard_toolbar::connect_history(QToolButton* back, QToolButton* forward)
{
    view_history = new Qt_widget_history(canvas, "standard history");
    connect(back, &QToolButton::clicked, view_history, &Qt_widget_history::backward);
    connect(forward, &QToolButton::clicked, view_history, &Qt_widget_history::forward);
    connect(view_history, &Qt_widget_history::backwardAvaillable, back, &QWidget::setEnabled);
    connect(view_history, &Qt_widget_history::forwardAvaillable, forward, &QWidget::setEnabled);
    view_history->clear();
}

// Wheel, keys and the middle button move the view whatever tool is on,
// and never keep events from the user layers.
void Qt_widget_standard_toolbar::attach_view_navigation()
{
    view_layer = new Qt_widget_view_navigation(this, "viewnavigationlayer");
    canvas->attach_standard(view_layer);
    view_layer->set_eats_events(false);
    view_layer->burst_continued = [history = view_history] { history->merge_with_previous(); };
    view_layer->tool_dragging = [zoomrect = zoomrect_layer, handtool = handtool_layer] {
        return (zoomrect->is_active() && zoomrect->is_dragging()) || (handtool->is_active() && handtool->is_dragging());
    };
}

bool Qt_widget_standard_toolbar::view_held() const { return view_layer->view_held(); }

void name_toolbar_extension(QToolBar& toolbar)
{
    // The toolkit's own object name for it.
    if (auto* more = toolbar.findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(QCoreApplication::translate("VELK::Qt_widget_standard_toolbar", "More Buttons"));
}

World_box view_all_window(const std::optional<World_box>& points, const std::optional<World_point>& centre,
                          double widest)
{
    if (!points)
        return {-1, 1, -1, 1};
    const World_box& b = *points;
    // Halves first: the extent of points near the largest doubles overflows.
    double cx = b.x_min / 2 + b.x_max / 2, cy = b.y_min / 2 + b.y_max / 2;
    double hx = b.x_max / 2 - b.x_min / 2, hy = b.y_max / 2 - b.y_min / 2;
    // A single point, or points along one axis, get the other axis's
    // extent, or a unit around them.
    const double largest = std::max(hx, hy);
    const double reach = std::max(std::fabs(cx), std::fabs(cy));
    const double fallback = largest > 0 ? largest : std::max(1.0, reach * 1e-6);
    if (hx == 0)
        hx = fallback;
    if (hy == 0)
        hy = fallback;
    const double margin = 1.1; // 5 % of the extent on each side
    hx *= margin;
    hy *= margin;
    // The middle of a box wider than the widest window may lie far from
    // every point and from their line: that window goes where they are.
    const bool centred = centre && std::isfinite(centre->x) && std::isfinite(centre->y);
    if (centred && hx > widest)
        cx = centre->x;
    if (centred && hy > widest)
        cy = centre->y;
    // Each half extent between a billionth of the distance from the origin
    // (finer windows have pixels below the doubles' resolution) and the
    // widest (wider ones leave no room for the arithmetic of the view).
    const double low = std::max(reach * 1e-9, 1e-290);
    hx = std::clamp(hx, low, std::max(low, widest));
    hy = std::clamp(hy, low, std::max(low, widest));
    return {cx - hx, cx + hx, cy - hy, cy + hy};
}

QString Qt_widget_standard_toolbar::too_wide_message()
{
    return tr("The points span more than the widest view can show");
}

void Qt_widget_standard_toolbar::view_all()
{
    if (view_held())
        return;
    const std::optional<World_box> box = points_box ? points_box() : std::nullopt;
    const auto holds = [](const World_box& w, const World_box& b) {
        return w.x_min <= b.x_min && b.x_max <= w.x_max && w.y_min <= b.y_min && b.y_max <= w.y_max;
    };
    std::optional<World_point> centre;
    bool centre_asked = false;
    // The canvas shows more than the window along its longer side: on a
    // long, narrow canvas the widest window is narrower.
    double widest = 2e299;
    for (int tries = 0; tries < 64; ++tries, widest /= 2) {
        World_box w = view_all_window(box, centre, widest);
        if (box && !holds(w, *box) && !centre_asked) {
            centre_asked = true;
            centre = points_centre ? points_centre() : std::nullopt;
            w = view_all_window(box, centre, widest);
        }
        if (!canvas->window_within_limits(w.x_min, w.x_max, w.y_min, w.y_max))
            continue;
        canvas->set_window(w.x_min, w.x_max, w.y_min, w.y_max);
        const World_box shown{canvas->x_min(), canvas->x_max(), canvas->y_min(), canvas->y_max()};
        if (main_window) {
            QStatusBar* status = main_window->statusBar();
            if (box && !holds(shown, *box))
                status->showMessage(too_wide_message());
            else if (status->currentMessage() == too_wide_message())
                status->clearMessage();
        }
        return;
    }
}

Qt_widget_standard_toolbar::~Qt_widget_standard_toolbar() { delete button_group; }

void Qt_widget_standard_toolbar::back() { view_history->backward(); }

void Qt_widget_standard_toolbar::forward() { view_history->forward(); }

void Qt_widget_standard_toolbar::clear_history() { view_history->clear(); }

void Qt_widget_standard_toolbar::zoomin()
{
    if (!view_held())
        canvas->zoom(2.0);
}

void Qt_widget_standard_toolbar::zoomout()
{
    if (!view_held())
        canvas->zoom(0.5);
}

void Qt_widget_standard_toolbar::group_clicked(int i)
{
    if (i != last_clicked_id) {
        last_clicked_id = i;
        return;
    }
    if (i == 0)
        return;
    // The active tool's button was clicked again: switch the tool off. An
    // exclusive group never turns its checked button off by itself, so turn
    // "nolayer" on instead; the group then turns the tool's button off first,
    // which deactivates its layer.
    if (button_group->button(i))
        nolayer_button->setChecked(true);
    last_clicked_id = 0;
}

} // namespace VELK
