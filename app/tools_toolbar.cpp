#include "app/tools_toolbar.h"

#include "app/icons.h"
#include "canvas/qt_widget.h"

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
};

const Button_entry button_table[] = {
    {"deactivate layer", "Deactivate Layer", deactivate_small, deactivate_large},
    {"pointtool", "Input Point", pointtool_small, pointtool_large},
};

} // namespace

Tools_toolbar::Tools_toolbar(VELK::Qt_widget* canvas_, QMainWindow* main_window)
    : QToolBar(main_window), point_input_layer(QCursor(Qt::CrossCursor), nullptr, nullptr)
{
    setObjectName(QStringLiteral("NT"));
    setWindowTitle(QStringLiteral("Tools"));
    if (main_window)
        main_window->addToolBar(Qt::TopToolBarArea, this);

    // Attaching activates the point input at once; its button is on from
    // the start, so "Deactivate Layer" switches it off at the first press.
    canvas_->attach(&point_input_layer);
    canvas = canvas_;

    for (const Button_entry& entry : button_table) {
        QToolButton* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(entry.name));
        b->setIcon(icon_set(entry.small, entry.large));
        b->setText(QString::fromLatin1(entry.label));
        b->setToolTip(QString::fromLatin1(entry.label));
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

    connect(buttons[1], &QToolButton::toggled, &point_input_layer,
            [this](bool on) { point_input_layer.stateChanged(on ? 2 : 0); });
}
