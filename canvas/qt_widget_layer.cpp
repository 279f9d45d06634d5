#include "canvas/qt_widget_layer.h"

#include "canvas/qt_widget.h"

namespace VELK {

Qt_widget_layer::Qt_widget_layer(QObject* parent, const char* name) : QObject(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

Qt_widget_layer::~Qt_widget_layer()
{
    // A layer that goes before its canvas leaves the canvas's lists, so the
    // canvas never hands an event to a destroyed layer.
    if (widget)
        widget->detach(this);
}

bool Qt_widget_layer::event(QEvent* e)
{
    QObject::event(e);
    return true;
}

void Qt_widget_layer::attach(Qt_widget* w)
{
    widget = w;
    if (!active)
        activate();
}

void Qt_widget_layer::stateChanged(int state)
{
    if (state == 2)
        activate();
    else if (state == 0)
        deactivate();
}

bool Qt_widget_layer::activate()
{
    if (active)
        return false;
    // The flag first, then the hook, then the signal: inside activating()
    // the layer already counts as active.
    active = true;
    activating();
    emit activated(this);
    return true;
}

bool Qt_widget_layer::deactivate()
{
    if (!active)
        return false;
    active = false;
    deactivating();
    emit deactivated(this);
    return true;
}

} // namespace VELK
