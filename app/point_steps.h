#pragma once
// The steps of app/point_edit.h, each a command on the shared undo stack
// that changes the point store, its extras and its excluded points together
// and tells of the change; and the history they count in. Only
// app/point_edit.cpp makes and pushes them.
#include "app/point_extras.h"
#include "app/point_store.h"

#include <QString>
#include <QUndoCommand>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace point_steps {

// The most memory the steps may hold at first: the smaller of 1 GiB and a
// quarter of the machine's memory.
std::size_t default_budget();

// The document: the file the points belong to, and the state in which they
// were as it holds them.
struct Document {
    QString file;
    std::uint64_t saved = 0;
};

struct History {
    std::uint64_t last_state = 0; // the last state number given out
    std::uint64_t start = 0;      // the state the history began in
    std::uint64_t empty = 0;      // the state while the stack holds no step
    Document document;
    std::size_t budget = default_budget();
    std::size_t held = 0; // what the steps on the stack hold, in bytes
    // While the stack is built anew from kept steps: pushing them changes
    // nothing.
    bool rebuilding = false;
};

// Lives as long as the process: the stack's steps, which count in it, go
// with the stack at the very end.
History& history();

// The one place a change of the store is told: the derived data follows it,
// then every window hears of it.
void store_changed(const Store_change& change);

// Every step on the stack: the states it goes between, the memory it holds,
// and how to hand its contents to a new step. Each step checks the store
// against what it expects before touching it: code that changed the list
// behind the stack's back must not make a step walk past the end.
class Point_step : public QUndoCommand {
public:
    using QUndoCommand::QUndoCommand;

    ~Point_step() override { history().held -= counted; }

    void redo() final
    {
        if (!history().rebuilding)
            apply();
        recount();
    }

    void undo() final
    {
        if (!history().rebuilding)
            revert();
        recount();
    }

    // The bytes of the points this step holds besides the store.
    virtual std::size_t held_bytes() const = 0;

    // A step that does what this one does with this one's points, leaving
    // this one empty: what the stack is built anew from when older steps
    // are dropped.
    std::unique_ptr<Point_step> take()
    {
        std::unique_ptr<Point_step> t = take_contents();
        t->before = before;
        t->after = after;
        recount();
        t->recount();
        return t;
    }

    std::uint64_t before = 0; // the state this step starts from
    std::uint64_t after = 0;  // the state it leads to

protected:
    virtual void apply() = 0;
    virtual void revert() = 0;
    virtual std::unique_ptr<Point_step> take_contents() = 0;

private:
    // Brings the history's count up to what this step holds now: after
    // each change of what it holds, so that the count costs nothing to read.
    void recount()
    {
        const std::size_t now = held_bytes();
        history().held = history().held - counted + now;
        counted = now;
    }

    std::size_t counted = 0; // what this step adds to the history's count
};

// The steps, made for the stack to own. Each does what the function of
// app/point_edit.h of the same name says, given places already checked.
Point_step* add_points_step(Point_data data, const QString& name);
Point_step* replace_points_step(Point_data data, const QString& name, std::optional<QString> file);
Point_step* move_point_step(std::size_t index, const Point& to, int drag);
Point_step* delete_point_step(std::size_t index);
// Leaves out the store points at places (exclude), or brings back the
// excluded points at places.
Point_step* exclusion_step(std::vector<std::size_t> places, bool exclude, const QString& name);

} // namespace point_steps
