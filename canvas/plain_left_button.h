#pragma once
// The point input and the navigation tools react only to the left button with none of Shift,
// Control and Alt held; Meta and other buttons held down are not looked at.
#include <QMouseEvent>

namespace VELK {

inline bool is_plain_left_button(const QMouseEvent* e)
{
    constexpr Qt::KeyboardModifiers held = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    return e->button() == Qt::LeftButton && !(e->modifiers() & held);
}

} // namespace VELK
