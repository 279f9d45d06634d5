#include "app/point_edit.h"

#include <QUndoCommand>
#include <QUndoStack>

#include <iterator>
#include <utility>

namespace {

// Enough steps for any session; a stack without limit would grow with every
// click for as long as the program runs.
constexpr int undo_limit = 1000;

void store_changed()
{
    ++change_count;
    emit Point_store_notifier::instance().changed();
}

// Each step checks the store against what it expects before touching it:
// code that changed the list behind the stack's back must not make a step
// walk past the end.

class Add_points : public QUndoCommand {
public:
    Add_points(std::list<Point> points, const QString& name) : QUndoCommand(name), held(std::move(points))
    {
        count = held.size();
    }

    void redo() override
    {
        point_store.splice(point_store.end(), held);
        store_changed();
    }

    void undo() override
    {
        if (point_store.size() < count)
            return;
        held.splice(held.end(), point_store, std::prev(point_store.end(), std::ptrdiff_t(count)), point_store.end());
        store_changed();
    }

private:
    std::list<Point> held;
    std::size_t count = 0;
};

// Swapping lists is constant time, whatever the sizes.
class Replace_points : public QUndoCommand {
public:
    Replace_points(std::list<Point> points, const QString& name) : QUndoCommand(name), held(std::move(points)) {}

    void redo() override { swap_in(); }
    void undo() override { swap_in(); }

private:
    void swap_in()
    {
        point_store.swap(held);
        store_changed();
    }

    std::list<Point> held;
};

class Move_point : public QUndoCommand {
public:
    Move_point(std::size_t index_, const Point& to_, int drag_)
        : QUndoCommand(point_edit::move_point_name), index(index_), to(to_), drag(drag_)
    {
    }

    int id() const override { return 1; }

    bool mergeWith(const QUndoCommand* other) override
    {
        const auto* o = static_cast<const Move_point*>(other);
        if (drag == 0 || o->drag != drag || o->index != index)
            return false;
        to = o->to;
        return true;
    }

    void redo() override
    {
        if (index >= point_store.size())
            return;
        Point& p = *std::next(point_store.begin(), std::ptrdiff_t(index));
        from = p;
        p = to;
        store_changed();
    }

    void undo() override
    {
        if (index >= point_store.size())
            return;
        *std::next(point_store.begin(), std::ptrdiff_t(index)) = from;
        store_changed();
    }

private:
    std::size_t index;
    Point from;
    Point to;
    int drag;
};

class Delete_point : public QUndoCommand {
public:
    explicit Delete_point(std::size_t index_) : QUndoCommand(point_edit::delete_point_name), index(index_) {}

    void redo() override
    {
        if (index >= point_store.size())
            return;
        held.splice(held.end(), point_store, std::next(point_store.begin(), std::ptrdiff_t(index)));
        store_changed();
    }

    void undo() override
    {
        if (held.empty() || index > point_store.size())
            return;
        point_store.splice(std::next(point_store.begin(), std::ptrdiff_t(index)), held);
        store_changed();
    }

private:
    std::size_t index;
    std::list<Point> held;
};

} // namespace

Point_store_notifier& Point_store_notifier::instance()
{
    static Point_store_notifier notifier;
    return notifier;
}

QUndoStack& point_undo_stack()
{
    static QUndoStack* stack = [] {
        // Owned by the notifier, so both go together at the end.
        auto* s = new QUndoStack(&Point_store_notifier::instance());
        s->setUndoLimit(undo_limit);
        return s;
    }();
    return *stack;
}

namespace point_edit {

void add_point(const Point& p) { point_undo_stack().push(new Add_points(std::list<Point>{p}, add_point_name)); }

bool add_points(std::list<Point> points, const QString& name)
{
    if (points.empty())
        return false;
    point_undo_stack().push(new Add_points(std::move(points), name));
    return true;
}

bool replace_points(std::list<Point> points, const QString& name)
{
    if (points.empty() && point_store.empty())
        return false;
    point_undo_stack().push(new Replace_points(std::move(points), name));
    return true;
}

bool move_point(std::size_t index, const Point& to, int drag)
{
    if (index >= point_store.size())
        return false;
    point_undo_stack().push(new Move_point(index, to, drag));
    return true;
}

int new_drag()
{
    static int last = 0;
    if (++last <= 0)
        last = 1;
    return last;
}

bool delete_point(std::size_t index)
{
    if (index >= point_store.size())
        return false;
    point_undo_stack().push(new Delete_point(index));
    return true;
}

void forget_steps() { point_undo_stack().clear(); }

} // namespace point_edit
