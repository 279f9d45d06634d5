#include "canvas/canvas_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace VELK {

namespace {

// Asked for every object assistive technology reaches, with its class name
// and then its base classes' names: the canvas's own is the first.
QAccessibleInterface* canvas_interface(const QString& class_name, QObject* object)
{
    if (class_name == QLatin1String("VELK::Qt_widget") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Canvas);
    return nullptr;
}

} // namespace

void install_canvas_accessible()
{
    static const bool installed = [] {
        QAccessible::installFactory(canvas_interface);
        return true;
    }();
    (void)installed;
}

} // namespace VELK
