#pragma once
// The one way the point store changes: every change is one step on the
// shared undo stack, named as the Edit menu shows it ("Undo Move Point").
// Doing, undoing and redoing a step each move change_count by one, tell
// the owner of the derived data what changed (Store_cache::apply, in
// app/store_cache.h), and emit Point_store_notifier::changed(), so every
// window redraws.
//
// Code that only reads the store walks point_store directly; code that
// changes it calls one of the functions below, never the list itself.
// The same holds for what lives beside the store (app/point_extras.h): the
// points' extras, the excluded points and the file read change in the same
// steps as the store, so that every step, its undo and its redo keep each
// point's extras with it and each excluded point at its place in the data.
// Delete and Move act on the store's (the included) points.
//
// The steps also carry the document: the file the points belong to and
// whether they are as that file holds them. Every state of the points the
// stack can go back or forward to has a number of its own; the document
// keeps the number of the state last opened or saved, so that after any
// undo or redo the title, the modified mark and Save refer to the file whose
// points are shown.
//
// The history is bounded twice: by 1000 steps, and by the memory the steps
// hold (the points, their extras and the file text that undo or redo would
// bring back). Beyond either, the oldest steps are dropped, and the Edit
// menu's Undo entry says so once nothing older is left to undo.
#include "app/point_extras.h"
#include "app/point_store.h"

#include <QObject>
#include <QString>

#include <cstddef>
#include <list>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

class QAction;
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
inline const QString add_point_name = QStringLiteral(QT_TRANSLATE_NOOP("point_edit", "Add Point"));
inline const QString move_point_name = QStringLiteral(QT_TRANSLATE_NOOP("point_edit", "Move Point"));
inline const QString delete_point_name = QStringLiteral(QT_TRANSLATE_NOOP("point_edit", "Delete Point"));
inline const QString generate_name = QStringLiteral(QT_TRANSLATE_NOOP("point_edit", "Generate points"));
inline const QString new_name = QStringLiteral(QT_TRANSLATE_NOOP("point_edit", "New"));
inline const QString exclude_points_name = QStringLiteral(QT_TRANSLATE_NOOP("point_edit", "Exclude Points"));
inline const QString include_points_name = QStringLiteral(QT_TRANSLATE_NOOP("point_edit", "Include Points"));

// Appends p: the point a click gives. One step, "Add Point".
void add_point(const Point& p);

// Appends points in their order as one step named name ("Generate points",
// "Add Points from File", "Paste Points"). Returns false, and adds no step,
// when points is empty.
bool add_points(Point_list points, const QString& name);

// Replaces the whole store by points as one step named name ("New" with no
// points, "Open Points"). With a file (empty for none, as after "New"), the
// step also makes the points that file's, as they are after the step;
// undoing it gives back the file and the saved state from before. Returns
// false, and adds no step, when nothing would change: the store and points
// both empty, and the file the document's already.
bool replace_points(Point_list points, const QString& name, std::optional<QString> file = std::nullopt);

// The same with the points' extras, the excluded points and the file they
// were read from (data.source becomes point_source). Returns false, and
// adds no step, when nothing would change: no points in the data nor in the
// store, no source before or after, and the file the document's already.
// (A template taking Point_data only, so that replace_points({}, ...) still
// means no points.)
bool replace_point_data(Point_data data, const QString& name, std::optional<QString> file);
template <class Data, std::enable_if_t<std::is_same_v<Data, Point_data>, int> = 0>
bool replace_points(Data data, const QString& name, std::optional<QString> file = std::nullopt)
{
    return replace_point_data(std::move(data), name, std::move(file));
}

// Appends data's points, included and excluded, after every point of the
// data, with their extras, as one step named name; data.source is not
// kept (the added points' rows, if any, are dropped: they are rows of
// another file). Returns false, and adds no step, when data holds no point.
bool add_point_data(Point_data data, const QString& name);
template <class Data, std::enable_if_t<std::is_same_v<Data, Point_data>, int> = 0>
bool add_points(Data data, const QString& name)
{
    return add_point_data(std::move(data), name);
}

// Leaves the points at these places in point_store out of the fit: they
// move to excluded_points, where they keep their place in the data. Indices
// past the end and repeated ones are ignored. One step named name; returns
// false, and adds no step, when no index is in the store.
//
// The step holds the places only. Leaving out (or bringing back) one point
// costs what a delete does: a walk of the list to it, the arrays behind it
// closed up (the extras, the store's copy), a pass over the excluded
// points; more points at once cost one pass over the list, the extras and
// the excluded points, and the store's copy made anew. Where weights are
// not 1, the weighted fit then sums its blocks again from the first place
// on (app/store_cache.h).
bool exclude_points(std::vector<std::size_t> store_indices, const QString& name = exclude_points_name);

// Brings the excluded points at these places in excluded_points back into
// the fit, each at its place in the data. Indices past the end and repeated
// ones are ignored. One step named name; returns false, and adds no step,
// when no index is in excluded_points.
bool include_points(std::vector<std::size_t> excluded_indices, const QString& name = include_points_name);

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

// The file the points were last opened from or saved to; empty for none.
QString document_file();
// Whether the points differ from the state last opened or saved (or, with
// no file, from the start or the last "New").
bool changed_since_saved();
// The points as they are now are file's (empty for none): after a save.
// Not a step.
void saved_as(const QString& file);

// The most memory, in bytes, that the steps may hold; beyond it the oldest
// steps are dropped when a step is added. At first the smaller of 1 GiB and
// a quarter of the machine's memory.
std::size_t history_budget();
void set_history_budget(std::size_t bytes);
// The memory the steps hold now, as the budget counts it.
std::size_t history_bytes();
// Whether steps older than the stack's first were dropped, so that undo
// cannot go back as far as the history began.
bool older_steps_dropped();

// The Edit menu's "Undo" entry: "&Undo" and the step's name while there is
// one to undo; disabled and saying so once the older steps were dropped.
QAction* create_undo_action(QObject* parent);

} // namespace point_edit
