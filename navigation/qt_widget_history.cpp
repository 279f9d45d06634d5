/*
 * Records the canvas's visible ranges in a list and moves an iterator through it to bring earlier
 * views back. The canvas's signals drive saving, stepping and clearing, while two outgoing signals
 * report which directions are open. Whenever the list is non-empty the iterator points at a real
 * element, and each method tests for an empty list before relying on that.
 */
#include "navigation/qt_widget_history.h"

#include "canvas/qt_widget.h"

#include <iterator>

namespace VELK {

Qt_widget_history::Qt_widget_history(Qt_widget* canvas_, const char* name) : QObject(canvas_), canvas(canvas_)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    connect(canvas, &Qt_widget::rangesChanged, this, &Qt_widget_history::save);
    connect(canvas, &Qt_widget::internal_back, this, &Qt_widget_history::backward);
    connect(canvas, &Qt_widget::internal_forth, this, &Qt_widget_history::forward);
    connect(canvas, &Qt_widget::internal_add_to_history, this, &Qt_widget_history::save);
    connect(canvas, &Qt_widget::internal_clear_history, this, &Qt_widget_history::clear);
}

Qt_widget_history::~Qt_widget_history() = default;

int Qt_widget_history::current_index() const
{
    if (history_list.empty())
        return -1;
    // Counts from the front, so the cost grows with the position; the conversion gives both
    // arguments the same iterator type.
    return static_cast<int>(
        std::distance(history_list.begin(), std::list<History_atom>::const_iterator(current_position)));
}

void Qt_widget_history::save()
{
    // A new view drops every view ahead of the one on show.
    if (!history_list.empty())
        history_list.erase(std::next(current_position), history_list.end());
    history_list.emplace_back(canvas->x_min(), canvas->x_max(), canvas->y_min(), canvas->y_max());
    current_position = std::prev(history_list.end());
    if (current_position != history_list.begin())
        emit backwardAvaillable(true);
    emit forwardAvaillable(false);
}

void Qt_widget_history::merge_with_previous()
{
    if (history_list.size() < 2 || std::next(current_position) != history_list.end())
        return;
    // A, B, C with C on show becomes A, C. Erasing a list node leaves other iterators valid, so
    // current_position still points at C.
    history_list.erase(std::prev(current_position));
    // With only two views the survivor is now the oldest, so there is nothing left to go back to.
    if (current_position == history_list.begin())
        emit backwardAvaillable(false);
}

void Qt_widget_history::backward()
{
    if (!history_list.empty() && current_position != history_list.begin()) {
        --current_position;
        restore();
    }
    emit forwardAvaillable(true);
    if (history_list.empty() || current_position == history_list.begin())
        emit backwardAvaillable(false);
}

void Qt_widget_history::forward()
{
    if (history_list.empty()) {
        // Nothing to step to either way: say so for both directions.
        emit backwardAvaillable(false);
        emit forwardAvaillable(false);
        return;
    }
    ++current_position;
    // Already at the newest view: the step onto end() is taken back and the canvas is left alone.
    if (current_position == history_list.end())
        --current_position;
    else
        restore();
    emit backwardAvaillable(true);
    if (std::next(current_position) == history_list.end())
        emit forwardAvaillable(false);
}

void Qt_widget_history::clear()
{
    history_list.clear();
    // Clearing invalidated the old iterator, so it is set anew to end().
    current_position = history_list.end();
    emit backwardAvaillable(false);
    emit forwardAvaillable(false);
}

void Qt_widget_history::restore()
{
    // The canvas announces the restored window like any other change; only
    // the link to save() is cut, so stepping through the history adds nothing.
    disconnect(canvas, &Qt_widget::rangesChanged, this, &Qt_widget_history::save);
    const History_atom atom = *current_position;
    canvas->set_window(atom.x_min, atom.x_max, atom.y_min, atom.y_max, false);
    // Linked again before returning, so the user's next change of view is recorded.
    connect(canvas, &Qt_widget::rangesChanged, this, &Qt_widget_history::save);
    canvas->redraw();
}

} // namespace VELK
