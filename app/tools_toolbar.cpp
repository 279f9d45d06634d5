#include "app/tools_toolbar.h"

#include "app/icons.h"
#include "canvas/qt_widget.h"
#include "navigation/qt_widget_standard_toolbar.h"

#include <QButtonGroup>
#include <QIcon>
#include <QMainWindow>
#include <QToolButton>

namespace {

QIcon icon_set(const char* const* small, const char* const* large)
{
    QIcon icon;
    icon.addPixmap(QPixmap(small));
    icon.addPixmap(QPixmap(large));
    return icon;
}

struct Button_entry {
    const char* name;
    const char* label;
    const char* const* small;
    const char* const* large;
    // The tool tip, when it says more than the label.
    const char* tip = nullptr;
};

const Button_entry button_table[] = {
    {"deactivate layer", QT_TRANSLATE_NOOP("Tools_toolbar", "Deactivate Layer"), deactivate_small, deactivate_large},
    {"pointtool", QT_TRANSLATE_NOOP("Tools_toolbar", "Input Point"), pointtool_small, pointtool_large},
    {"movetool", QT_TRANSLATE_NOOP("Tools_toolbar", "Move Point"), movetool_small, movetool_large},
    {"deletetool", QT_TRANSLATE_NOOP("Tools_toolbar", "Delete Point"), deletetool_small, deletetool_large},
    {"excludetool", QT_TRANSLATE_NOOP("Tools_toolbar", "Exclude Points"), excludetool_small, excludetool_large,
     QT_TRANSLATE_NOOP("Tools_toolbar", "Exclude Points: drag a rectangle, or with Shift a freehand outline")},
    {"includetool", QT_TRANSLATE_NOOP("Tools_toolbar", "Include Points"), includetool_small, includetool_large,
     QT_TRANSLATE_NOOP("Tools_toolbar", "Include Points: drag a rectangle, or with Shift a freehand outline")},
};

} // namespace

Tools_toolbar::Tools_toolbar(VELK::Qt_widget* canvas_, QMainWindow* main_window)
    : QToolBar(main_window), point_input_layer(QCursor(Qt::CrossCursor), nullptr, nullptr)
{
    setObjectName(QStringLiteral("NT"));
    setWindowTitle(tr("Tools"));
    VELK::name_toolbar_extension(*this);
    if (main_window)
        main_window->addToolBar(Qt::TopToolBarArea, this);

    // Attaching activates the point input at once; its button is on from
    // the start, so "Deactivate Layer" switches it off at the first press.
    canvas_->attach(&point_input_layer);
    canvas = canvas_;
    // The editing tools start off; attaching switches them on, so they go
    // off again at once, each giving back the cursor it found.
    for (VELK::Qt_widget_layer* l :
         {static_cast<VELK::Qt_widget_layer*>(&move_layer), static_cast<VELK::Qt_widget_layer*>(&delete_layer),
          static_cast<VELK::Qt_widget_layer*>(&exclude_layer), static_cast<VELK::Qt_widget_layer*>(&include_layer)}) {
        canvas_->attach(l);
        l->deactivate();
    }

    for (const Button_entry& entry : button_table) {
        QToolButton* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(entry.name));
        b->setIcon(icon_set(entry.small, entry.large));
        b->setText(tr(entry.label));
        b->setToolTip(tr(entry.tip ? entry.tip : entry.label));
        addWidget(b);
        buttons[button_count++] = b;
    }

    // The group belongs to the toolbar and goes with it.
    button_group = new QButtonGroup(this);
    button_group->setObjectName(QStringLiteral("My_group"));
    for (int i = 0; i < button_count; ++i) {
        button_group->addButton(buttons[i], i);
        buttons[i]->setCheckable(true);
    }
    button_group->setExclusive(true);
    // Before the connection: the input is already on.
    buttons[1]->setChecked(true);

    VELK::Qt_widget_layer* layers[] = {nullptr,       &point_input_layer, &move_layer,
                                       &delete_layer, &exclude_layer,     &include_layer};
    for (int i = 1; i < button_count; ++i) {
        VELK::Qt_widget_layer* l = layers[i];
        connect(buttons[i], &QToolButton::toggled, l, [l](bool on) { l->stateChanged(on ? 2 : 0); });
    }
}
