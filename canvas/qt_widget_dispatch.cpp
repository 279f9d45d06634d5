// The canvas's layers and the handing of events to them: the eating rule,
// which events reach the layers, and the event handlers that hand them on.
#include "canvas/qt_widget.h"

#include "canvas/qt_widget_layer.h"

#include <QEnterEvent>

#include <algorithm>

namespace VELK {

// --- Layers and event dispatch ---

void Qt_widget::attach(Qt_widget_layer* layer)
{
    layers.push_back(layer);
    layer->attach(this);
}

void Qt_widget::attach_standard(Qt_widget_layer* layer)
{
    standard_layers.push_back(layer);
    layer->attach(this);
    layer->set_eats_events(true);
}

void Qt_widget::detach(Qt_widget_layer* layer)
{
    layers.remove(layer);
    standard_layers.remove(layer);
}

void Qt_widget::new_object(Object obj) { emit new_velk_object(obj); }

template <class Call>
void Qt_widget::dispatch(Call call)
{
    // Decided once, before the user layers run: an active event-eating
    // standard layer keeps the event from them.
    bool users_see_it = true;
    for (Qt_widget_layer* l : standard_layers)
        if (l->is_active() && l->does_eat_events()) {
            users_see_it = false;
            break;
        }
    if (users_see_it)
        for (Qt_widget_layer* l : layers)
            if (l->is_active())
                call(l);
    // Decided afterwards, so a user layer's activation change counts here.
    const bool any_standard =
        std::any_of(standard_layers.begin(), standard_layers.end(), [](Qt_widget_layer* l) { return l->is_active(); });
    if (any_standard)
        for (Qt_widget_layer* l : standard_layers)
            if (l->is_active())
                call(l);
}

bool Qt_widget::reaches_layers(QEvent::Type type)
{
    // What a user does to the canvas, and what the window system does to
    // it as a widget. Everything else (queued calls, timers, deferred
    // deletion, child and property events, custom events) addresses the
    // canvas object itself: a layer handed a queued call would run it on
    // itself, once more for every active layer.
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
    case QEvent::Paint:
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

bool Qt_widget::event(QEvent* e)
{
    emit s_event(e);
    if (e->type() == QEvent::ScreenChangeInternal) {
        // Moved to a screen of another ratio (or its ratio changed): a
        // pixmap at the new one. No layer is told.
        QWidget::event(e);
        follow_pixel_ratio();
        return true;
    }
    if (!reaches_layers(e->type())) {
        // The base may delete the canvas here (deferred deletion), so
        // nothing touches it afterwards.
        QWidget::event(e);
        return true;
    }
    QWidget::event(e);
    dispatch([e](Qt_widget_layer* l) { l->event(e); });
    return true;
}

void Qt_widget::mousePressEvent(QMouseEvent* e)
{
    emit s_mousePressEvent(e);
    dispatch([e](Qt_widget_layer* l) { l->mousePressEvent(e); });
}

void Qt_widget::mouseReleaseEvent(QMouseEvent* e)
{
    emit s_mouseReleaseEvent(e);
    dispatch([e](Qt_widget_layer* l) { l->mouseReleaseEvent(e); });
}

void Qt_widget::mouseDoubleClickEvent(QMouseEvent* e)
{
    emit s_mouseDoubleClickEvent(e);
    dispatch([e](Qt_widget_layer* l) { l->mouseDoubleClickEvent(e); });
}

void Qt_widget::mouseMoveEvent(QMouseEvent* e)
{
    emit s_mouseMoveEvent(e);
    dispatch([e](Qt_widget_layer* l) { l->mouseMoveEvent(e); });
}

void Qt_widget::wheelEvent(QWheelEvent* e)
{
    emit s_wheelEvent(e);
    dispatch([e](Qt_widget_layer* l) { l->wheelEvent(e); });
}

void Qt_widget::keyPressEvent(QKeyEvent* e)
{
    emit s_keyPressEvent(e);
    dispatch([e](Qt_widget_layer* l) { l->keyPressEvent(e); });
}

void Qt_widget::keyReleaseEvent(QKeyEvent* e)
{
    emit s_keyReleaseEvent(e);
    dispatch([e](Qt_widget_layer* l) { l->keyReleaseEvent(e); });
}

void Qt_widget::enterEvent(QEnterEvent* e)
{
    emit s_enterEvent(e);
    dispatch([e](Qt_widget_layer* l) { l->enterEvent(e); });
}

void Qt_widget::leaveEvent(QEvent* e)
{
    emit s_leaveEvent(e);
    dispatch([e](Qt_widget_layer* l) { l->leaveEvent(e); });
}

} // namespace VELK
