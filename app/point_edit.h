#pragma once
// The one way the point store changes: every change is one step on the
// shared undo stack, named as the Edit menu shows it ("Undo Move Point").
// Doing, undoing and redoing a step each move change_count by one and emit
// Point_store_notifier::changed(), so every window redraws.
//
// Code that only reads the store walks point_store directly; code that
// changes it calls one of the functions below, never the list itself.
#include "app/point_store.h"

#include <QObject>
#include <QString>

#include <cstddef>
#include <list>

class QUndoStack;

// Process-wide: emits changed() after every change of the point store
// (do, undo, redo), in the thread and turn of the change.
class Point_store_notifier : public QObject {
    Q_OBJECT
public:
    static Point_store_notifier& instance();

signals:
    void changed();

private:
    Point_store_notifier() = default;
};

// The undo stack of the point store, shared by every window.
QUndoStack& point_undo_stack();

namespace point_edit {

// The steps' names, as the Undo and Redo entries show them.
inline const QString add_point_name = QStringLiteral("Add Point");
inline const QString move_point_name = QStringLiteral("Move Point");
inline const QString delete_point_name = QStringLiteral("Delete Point");
inline const QString generate_name = QStringLiteral("Generate points");
inline const QString new_name = QStringLiteral("New");

// Appends p: the point a click gives. One step, "Add Point".
void add_point(const Point& p);

// Appends points in their order as one step named name ("Generate points",
// "Add Points from File", "Paste Points"). Returns false, and adds no step,
// when points is empty.
bool add_points(std::list<Point> points, const QString& name);

// Replaces the whole store by points as one step named name ("New" with no
// points, "Open Points"). Returns false, and adds no step, when the store
// and points are both empty.
bool replace_points(std::list<Point> points, const QString& name);

// Moves the point at index (its place in point_store) to to. Calls that
// pass the same non-zero drag, one after the other, make one step, so a
// whole drag is undone at once; get drag from new_drag(). Returns false,
// and changes nothing, for an index past the end.
bool move_point(std::size_t index, const Point& to, int drag = 0);

// A fresh drag number for move_point, never 0.
int new_drag();

// Removes the point at index as one step, "Delete Point". Returns false,
// and changes nothing, for an index past the end.
bool delete_point(std::size_t index);

// Forgets every step (the points stay): for a store that starts over
// outside the stack, as the tests do.
void forget_steps();

} // namespace point_edit
