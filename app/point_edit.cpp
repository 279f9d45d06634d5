#include "app/point_edit.h"

#include "app/point_steps.h"

#include <QAction>
#include <QCoreApplication>
#include <QUndoStack>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Enough steps for any session; a stack without limit would grow with every
// click for as long as the program runs.
constexpr int undo_limit = 1000;

using namespace point_steps;

QUndoStack& stack() { return point_undo_stack(); }

// The step at index i of the stack. Every step there is a Point_step,
// made non-const by the stack that owns it.
Point_step& step_at(int i) { return const_cast<Point_step&>(static_cast<const Point_step&>(*stack().command(i))); }

// The state the points are in now: after the step below the stack's index.
std::uint64_t current_state()
{
    if (stack().index() > 0)
        return step_at(stack().index() - 1).after;
    return stack().count() > 0 ? step_at(0).before : history().empty;
}

// The state under the stack's first step: the oldest undo can reach.
std::uint64_t bottom_state() { return stack().count() > 0 ? step_at(0).before : history().empty; }

// Gives the step the states it goes between: from the present one to a new
// one (a drag's merged step takes the new one over).
void number(Point_step& s)
{
    s.before = current_state();
    s.after = ++history().last_state;
}

// Drops the oldest steps below the stack's index while the steps hold more
// than the budget. The stack cannot drop steps from its bottom itself, so
// the kept steps hand their contents to new ones and the stack is built
// anew from those, changing neither the points nor the document.
void keep_within_budget()
{
    History& h = history();
    std::size_t total = point_edit::history_bytes();
    if (total <= h.budget)
        return;
    const int index = stack().index();
    int drop = 0;
    while (drop < index && total > h.budget)
        total -= step_at(drop++).held_bytes();
    if (drop == 0)
        return;
    std::vector<std::unique_ptr<Point_step>> kept;
    for (int i = drop; i < stack().count(); ++i)
        kept.push_back(step_at(i).take());
    h.empty = step_at(drop - 1).after;
    h.rebuilding = true;
    stack().clear();
    for (std::unique_ptr<Point_step>& s : kept)
        stack().push(s.release());
    stack().setIndex(index - drop);
    h.rebuilding = false;
}

void push(Point_step* s)
{
    // The step's name in the user's language, as Undo and Redo show it.
    s->setText(QCoreApplication::translate("point_edit", s->text().toUtf8().constData()));
    number(*s);
    stack().push(s);
    keep_within_budget();
}

// Makes data whole: one extra per point or none, excluded points in order
// with befores within the points, and no extras when all are plain.
void normalise(Point_data& data)
{
    if (!data.extras.empty())
        data.extras.resize(data.points.size());
    if (std::all_of(data.extras.begin(), data.extras.end(), [](const Point_extra& e) { return e.plain(); }))
        std::vector<Point_extra>().swap(data.extras);
    for (Excluded_point& e : data.excluded)
        e.before = std::min(e.before, data.points.size());
    std::stable_sort(data.excluded.begin(), data.excluded.end(),
                     [](const Excluded_point& a, const Excluded_point& b) { return a.before < b.before; });
}

// The indices of v that are below size, ascending, each once.
std::vector<std::size_t> places_within(std::vector<std::size_t> v, std::size_t size)
{
    v.erase(std::remove_if(v.begin(), v.end(), [size](std::size_t i) { return i >= size; }), v.end());
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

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

void add_point(const Point& p)
{
    Point_data data;
    data.points.push_back(p);
    push(add_points_step(std::move(data), add_point_name));
}

bool add_points(Point_list points, const QString& name)
{
    if (points.empty())
        return false;
    Point_data data;
    data.points = std::move(points);
    push(add_points_step(std::move(data), name));
    return true;
}

bool replace_points(Point_list points, const QString& name, std::optional<QString> file)
{
    Point_data data;
    data.points = std::move(points);
    return replace_point_data(std::move(data), name, std::move(file));
}

bool replace_point_data(Point_data data, const QString& name, std::optional<QString> file)
{
    const bool new_file = file && *file != history().document.file;
    normalise(data);
    if (data.points.empty() && data.excluded.empty() && !data.source && all_points_count() == 0 && !point_source
        && !new_file)
        return false;
    push(replace_points_step(std::move(data), name, std::move(file)));
    return true;
}

bool add_point_data(Point_data data, const QString& name)
{
    // The rows are another file's: the points added keep their values, not
    // their rows.
    for (Point_extra& e : data.extras)
        e.row = no_row;
    for (Excluded_point& e : data.excluded)
        e.extra.row = no_row;
    normalise(data);
    if (data.points.empty() && data.excluded.empty())
        return false;
    push(add_points_step(std::move(data), name));
    return true;
}

bool exclude_points(std::vector<std::size_t> store_indices, const QString& name)
{
    std::vector<std::size_t> places = places_within(std::move(store_indices), point_store.size());
    if (places.empty())
        return false;
    push(exclusion_step(std::move(places), true, name));
    return true;
}

bool include_points(std::vector<std::size_t> excluded_indices, const QString& name)
{
    std::vector<std::size_t> places = places_within(std::move(excluded_indices), excluded_points.size());
    if (places.empty())
        return false;
    push(exclusion_step(std::move(places), false, name));
    return true;
}

bool move_point(std::size_t index, const Point& to, int drag)
{
    if (index >= point_store.size())
        return false;
    push(move_point_step(index, to, drag));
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
    push(delete_point_step(index));
    return true;
}

void forget_steps()
{
    History& h = history();
    h.start = h.empty = current_state();
    stack().clear();
}

QString document_file() { return history().document.file; }

bool changed_since_saved() { return current_state() != history().document.saved; }

void saved_as(const QString& file) { history().document = Document{file, current_state()}; }

std::size_t history_budget() { return history().budget; }

void set_history_budget(std::size_t bytes) { history().budget = bytes; }

std::size_t history_bytes() { return history().held; }

bool older_steps_dropped() { return bottom_state() != history().start; }

QAction* create_undo_action(QObject* parent)
{
    auto* a = new QAction(QCoreApplication::translate("point_edit", "&Undo"), parent);
    const auto update = [a] {
        const bool can = stack().canUndo();
        a->setEnabled(can);
        QString tip;
        if (can) {
            a->setText(QCoreApplication::translate("point_edit", "&Undo %1").arg(stack().undoText()));
        } else if (older_steps_dropped()) {
            a->setText(QCoreApplication::translate("point_edit", "&Undo (older steps dropped)"));
            tip =
                QCoreApplication::translate(
                    "point_edit", "The older steps were dropped to keep the undo history within %1 steps and %2 MB of "
                                  "memory.")
                    .arg(undo_limit)
                    .arg(history().budget >> 20);
        } else {
            a->setText(QCoreApplication::translate("point_edit", "&Undo"));
        }
        a->setToolTip(tip);
        a->setStatusTip(tip);
    };
    QObject::connect(&stack(), &QUndoStack::indexChanged, a, update);
    QObject::connect(&stack(), &QUndoStack::undoTextChanged, a, update);
    QObject::connect(a, &QAction::triggered, &stack(), &QUndoStack::undo);
    update();
    return a;
}

} // namespace point_edit
