#include "app/point_edit.h"

#include "app/point_exclusion.h"
#include "app/store_cache.h"

#include <QAction>
#include <QUndoCommand>
#include <QUndoStack>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

// Enough steps for any session; a stack without limit would grow with every
// click for as long as the program runs.
constexpr int undo_limit = 1000;

// What a point held by a step costs: its list node (two links and the
// handle) and its coordinates, each a heap block with the allocator's word
// in front, in 16-byte granules. 64 bytes on a 64-bit system, as the fit
// benchmark's bytes_per_point measures for a list of points.
constexpr std::size_t heap_block(std::size_t n) { return (n + sizeof(void*) + 15) / 16 * 16; }
constexpr std::size_t held_point_bytes =
    heap_block(2 * sizeof(void*) + sizeof(Point)) + heap_block(sizeof(VELK::Point_2_rep<Rep>));
// A point's extras held in an array; an excluded point held in an array,
// its coordinates a heap block of their own.
constexpr std::size_t held_extra_bytes = sizeof(Point_extra);
constexpr std::size_t held_excluded_bytes = sizeof(Excluded_point) + heap_block(sizeof(VELK::Point_2_rep<Rep>));

std::size_t held_bytes_of(const std::list<Point>& points, const std::vector<Point_extra>& extras,
                          const std::vector<Excluded_point>& excluded)
{
    return points.size() * held_point_bytes + extras.size() * held_extra_bytes + excluded.size() * held_excluded_bytes;
}

// What a file read holds: its text and its rows.
std::size_t held_bytes_of(const std::shared_ptr<const Point_source>& source)
{
    return source ? source->text.size() + source->rows.size() * sizeof(Source_row) : 0;
}

// The excluded points that stand after the store's point at index: the
// first whose before is past it.
std::size_t first_excluded_after(std::size_t index)
{
    const auto it = std::upper_bound(excluded_points.begin(), excluded_points.end(), index,
                                     [](std::size_t i, const Excluded_point& e) { return i < e.before; });
    return std::size_t(it - excluded_points.begin());
}

// Adds delta to the befores of the excluded points from position from on.
void shift_excluded(std::size_t from, std::ptrdiff_t delta)
{
    for (std::size_t k = from; k < excluded_points.size(); ++k)
        excluded_points[k].before = std::size_t(std::ptrdiff_t(excluded_points[k].before) + delta);
}

std::size_t default_budget()
{
    const unsigned long long gib = 1ull << 30;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || page <= 0)
        return std::size_t(gib);
    return std::size_t(std::min(gib, (unsigned long long)(pages) * (unsigned long long)(page) / 4));
}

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
History& history()
{
    static History* h = new History;
    return *h;
}

// The one place a change of the store is told: the derived data follows it,
// then every window hears of it.
void store_changed(const Store_change& change)
{
    ++change_count;
    Store_cache::shared().apply(change);
    emit Point_store_notifier::instance().changed();
}

// Where the point last moved lies in the list, while the store is as that
// move left it: each step of a drag finds its point at once, not by a walk
// of the list.
struct Moved_place {
    Store_key key;
    std::size_t index = 0;
    std::list<Point>::iterator place;
};

std::optional<Moved_place>& moved_place()
{
    static std::optional<Moved_place> p;
    return p;
}

std::list<Point>::iterator point_at(std::size_t index)
{
    const std::optional<Moved_place>& p = moved_place();
    if (p && p->index == index && p->key.current())
        return p->place;
    return std::next(point_store.begin(), std::ptrdiff_t(index));
}

// Puts the point at index to p, as a step does or undoes a move.
void move_to(std::size_t index, const Point& p, Point* was = nullptr)
{
    const auto place = point_at(index);
    const Point from = *place;
    if (was)
        *was = from;
    *place = p;
    store_changed(Store_change::moved(index, from, p));
    moved_place() = Moved_place{Store_key::now(), index, place};
}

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

QUndoStack& stack() { return point_undo_stack(); }

// The step at index i of the stack. Every step there is one of this file's,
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

// Appends points after every point of the data: the included ones to the
// store, the excluded ones (before counted from the first appended point)
// after every excluded point, with their extras.
class Add_points : public Point_step {
public:
    Add_points(std::list<Point> points, const QString& name) : Point_step(name), held(std::move(points))
    {
        count = held.size();
    }
    Add_points(Point_data data, const QString& name)
        : Point_step(name), held(std::move(data.points)), held_extras(std::move(data.extras)),
          held_excluded(std::move(data.excluded))
    {
        count = held.size();
        extra_count = held_extras.size();
        excluded_count = held_excluded.size();
    }

    std::size_t held_bytes() const override { return held_bytes_of(held, held_extras, held_excluded); }

protected:
    void apply() override
    {
        const std::size_t index = point_store.size();
        const auto first = held.cbegin();
        point_store.splice(point_store.end(), held);
        // Extras for the store's points where the added ones bring some,
        // and plain ones for the added points where the store has some.
        extras_were_empty = point_extras.empty();
        if (extra_count > 0) {
            point_extras.resize(index);
            point_extras.insert(point_extras.end(), held_extras.begin(), held_extras.end());
        } else if (!point_extras.empty()) {
            point_extras.resize(index + count);
        }
        std::vector<Point_extra>().swap(held_extras);
        for (Excluded_point& e : held_excluded) {
            e.before += index;
            excluded_points.push_back(std::move(e));
        }
        std::vector<Excluded_point>().swap(held_excluded);
        store_changed(Store_change::added(index, count, count > 0 ? first : point_store.cend()));
    }

    void revert() override
    {
        if (point_store.size() < count || excluded_points.size() < excluded_count)
            return;
        const std::size_t index = point_store.size() - count;
        held_excluded.assign(std::make_move_iterator(excluded_points.end() - std::ptrdiff_t(excluded_count)),
                             std::make_move_iterator(excluded_points.end()));
        excluded_points.resize(excluded_points.size() - excluded_count);
        for (Excluded_point& e : held_excluded)
            e.before -= index;
        if (extra_count > 0 && point_extras.size() == index + count)
            held_extras.assign(point_extras.begin() + std::ptrdiff_t(index), point_extras.end());
        if (extras_were_empty)
            std::vector<Point_extra>().swap(point_extras);
        else
            point_extras.resize(std::min(point_extras.size(), index));
        held.splice(held.end(), point_store, std::prev(point_store.end(), std::ptrdiff_t(count)), point_store.end());
        store_changed(Store_change::removed(index, count));
    }

    std::unique_ptr<Point_step> take_contents() override
    {
        auto t = std::make_unique<Add_points>(std::list<Point>(), text());
        t->held.swap(held);
        t->held_extras.swap(held_extras);
        t->held_excluded.swap(held_excluded);
        t->count = count;
        t->extra_count = extra_count;
        t->excluded_count = excluded_count;
        t->extras_were_empty = extras_were_empty;
        return t;
    }

private:
    std::list<Point> held;
    std::vector<Point_extra> held_extras;
    std::vector<Excluded_point> held_excluded;
    std::size_t count = 0;
    std::size_t extra_count = 0; // 0 or count
    std::size_t excluded_count = 0;
    bool extras_were_empty = true; // whether point_extras was empty before the points came
};

// Swapping lists is constant time, whatever the sizes. A step that changes
// the file swaps the document too, so that a save made on either side of
// the step is still known after undo and redo.
class Replace_points : public Point_step {
public:
    Replace_points(Point_data data, const QString& name)
        : Point_step(name), held(std::move(data.points)), held_extras(std::move(data.extras)),
          held_excluded(std::move(data.excluded)), held_source(std::move(data.source))
    {
    }

    // The document the step gives, or none when it keeps the one there is.
    std::optional<Document> document;

    std::size_t held_bytes() const override
    {
        return held_bytes_of(held, held_extras, held_excluded) + held_bytes_of(held_source);
    }

protected:
    void apply() override { swap_in(); }
    void revert() override { swap_in(); }

    std::unique_ptr<Point_step> take_contents() override
    {
        auto t = std::make_unique<Replace_points>(Point_data(), text());
        t->held.swap(held);
        t->held_extras.swap(held_extras);
        t->held_excluded.swap(held_excluded);
        t->held_source.swap(held_source);
        t->document = std::move(document);
        return t;
    }

private:
    void swap_in()
    {
        point_store.swap(held);
        point_extras.swap(held_extras);
        excluded_points.swap(held_excluded);
        point_source.swap(held_source);
        if (document)
            std::swap(*document, history().document);
        store_changed(Store_change::replaced());
    }

    std::list<Point> held;
    std::vector<Point_extra> held_extras;
    std::vector<Excluded_point> held_excluded;
    std::shared_ptr<const Point_source> held_source;
};

class Move_point : public Point_step {
public:
    Move_point(std::size_t index_, const Point& to_, int drag_)
        : Point_step(point_edit::move_point_name), index(index_), to(to_), drag(drag_)
    {
    }

    int id() const override { return 1; }

    bool mergeWith(const QUndoCommand* other) override
    {
        const auto* o = static_cast<const Move_point*>(other);
        if (history().rebuilding || drag == 0 || o->drag != drag || o->index != index)
            return false;
        to = o->to;
        after = o->after;
        return true;
    }

    std::size_t held_bytes() const override { return 2 * held_point_bytes; }

protected:
    void apply() override
    {
        if (index >= point_store.size())
            return;
        move_to(index, to, &from);
    }

    void revert() override
    {
        if (index >= point_store.size())
            return;
        move_to(index, from);
    }

    std::unique_ptr<Point_step> take_contents() override
    {
        auto t = std::make_unique<Move_point>(index, to, drag);
        t->from = from;
        return t;
    }

private:
    std::size_t index;
    Point from;
    Point to;
    int drag;
};

// The excluded points after the deleted one keep their places in the data:
// they have one included point fewer before them. Those right before and
// right after it then have the same before; the step keeps where the first
// after it stands, so that undo tells them apart again.
class Delete_point : public Point_step {
public:
    explicit Delete_point(std::size_t index_) : Point_step(point_edit::delete_point_name), index(index_) {}

    std::size_t held_bytes() const override
    {
        return held.size() * held_point_bytes + held_extra.size() * held_extra_bytes;
    }

protected:
    void apply() override
    {
        if (index >= point_store.size())
            return;
        after = first_excluded_after(index);
        shift_excluded(after, -1);
        if (index < point_extras.size()) {
            held_extra.assign(1, point_extras[index]);
            point_extras.erase(point_extras.begin() + std::ptrdiff_t(index));
        }
        held.splice(held.end(), point_store, point_at(index));
        store_changed(Store_change::removed(index, 1));
    }

    void revert() override
    {
        if (held.empty() || index > point_store.size())
            return;
        shift_excluded(after, +1);
        if (!held_extra.empty() && index <= point_extras.size())
            point_extras.insert(point_extras.begin() + std::ptrdiff_t(index), held_extra.front());
        held_extra.clear();
        const auto first = held.cbegin();
        point_store.splice(point_at(index), held);
        store_changed(Store_change::added(index, 1, first));
    }

    std::unique_ptr<Point_step> take_contents() override
    {
        auto t = std::make_unique<Delete_point>(index);
        t->held.swap(held);
        t->held_extra.swap(held_extra);
        t->after = after;
        return t;
    }

private:
    std::size_t index;
    std::size_t after = 0; // the position in excluded_points of the first excluded point after it
    std::list<Point> held;
    std::vector<Point_extra> held_extra; // its extras, when the points had some
};

// Moves points between the store and the excluded points, each keeping its
// place in the data. The step holds the places only: the points are in the
// data on either side of it. Leaving out store points and bringing back
// excluded ones undo each other, each giving the places the other takes.
class Exclusion : public Point_step {
public:
    // Store indices to exclude (exclude true) or positions in
    // excluded_points to bring back; ascending, distinct, within range.
    Exclusion(std::vector<std::size_t> places_, bool exclude_, const QString& name)
        : Point_step(name), places(std::move(places_)), exclude(exclude_)
    {
    }

    std::size_t held_bytes() const override { return 2 * places.size() * sizeof(std::size_t); }

protected:
    void apply() override
    {
        extras_were_empty = point_extras.empty();
        const std::optional<Store_change> change = exclude ? leave_out(places, other) : bring_back(places, other);
        if (change)
            store_changed(*change);
    }

    void revert() override
    {
        std::vector<std::size_t> again;
        const std::optional<Store_change> change = exclude ? bring_back(other, again) : leave_out(other, again);
        if (!change)
            return;
        // Bringing points back may have given the store extras; undoing it
        // leaves the store without, as it was.
        if (!exclude && extras_were_empty)
            std::vector<Point_extra>().swap(point_extras);
        store_changed(*change);
    }

    std::unique_ptr<Point_step> take_contents() override
    {
        auto t = std::make_unique<Exclusion>(std::vector<std::size_t>(), exclude, text());
        t->places.swap(places);
        t->other.swap(other);
        t->extras_were_empty = extras_were_empty;
        return t;
    }

private:
    // Leaves out the store points at indices, giving their positions in
    // excluded_points; none when they are not all in the store. One point
    // is told as removed, more as the store replaced (the copy of the store
    // made anew beats following scattered holes one by one).
    static std::optional<Store_change> leave_out(const std::vector<std::size_t>& indices,
                                                 std::vector<std::size_t>& positions)
    {
        if (indices.empty() || indices.back() >= point_store.size())
            return std::nullopt;
        positions = point_exclusion::exclude_at(indices);
        return indices.size() == 1 ? Store_change::removed(indices.front(), 1) : Store_change::replaced();
    }

    // Brings back the excluded points at positions, giving their indices in
    // the store; none when they are not all in excluded_points.
    static std::optional<Store_change> bring_back(const std::vector<std::size_t>& positions,
                                                  std::vector<std::size_t>& indices)
    {
        if (positions.empty() || positions.back() >= excluded_points.size())
            return std::nullopt;
        std::list<Point>::const_iterator first;
        indices = point_exclusion::include_at(positions, &first);
        return indices.size() == 1 ? Store_change::added(indices.front(), 1, first) : Store_change::replaced();
    }

    std::vector<std::size_t> places;
    std::vector<std::size_t> other; // the places that undo the step, once it was done
    bool exclude;
    bool extras_were_empty = true;
};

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

// Pushes a step numbered already.
void push_numbered(Point_step* s)
{
    stack().push(s);
    keep_within_budget();
}

void push(Point_step* s)
{
    number(*s);
    push_numbered(s);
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

void add_point(const Point& p) { push(new Add_points(std::list<Point>{p}, add_point_name)); }

bool add_points(std::list<Point> points, const QString& name)
{
    if (points.empty())
        return false;
    push(new Add_points(std::move(points), name));
    return true;
}

bool replace_points(std::list<Point> points, const QString& name, std::optional<QString> file)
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
    auto* s = new Replace_points(std::move(data), name);
    number(*s);
    if (file)
        s->document = Document{*file, s->after};
    push_numbered(s);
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
    push(new Add_points(std::move(data), name));
    return true;
}

bool exclude_points(std::vector<std::size_t> store_indices, const QString& name)
{
    std::vector<std::size_t> places = places_within(std::move(store_indices), point_store.size());
    if (places.empty())
        return false;
    push(new Exclusion(std::move(places), true, name));
    return true;
}

bool include_points(std::vector<std::size_t> excluded_indices, const QString& name)
{
    std::vector<std::size_t> places = places_within(std::move(excluded_indices), excluded_points.size());
    if (places.empty())
        return false;
    push(new Exclusion(std::move(places), false, name));
    return true;
}

bool move_point(std::size_t index, const Point& to, int drag)
{
    if (index >= point_store.size())
        return false;
    push(new Move_point(index, to, drag));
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
    push(new Delete_point(index));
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
    auto* a = new QAction(QStringLiteral("&Undo"), parent);
    const auto update = [a] {
        const bool can = stack().canUndo();
        a->setEnabled(can);
        QString tip;
        if (can) {
            a->setText(QStringLiteral("&Undo ") + stack().undoText());
        } else if (older_steps_dropped()) {
            a->setText(QStringLiteral("&Undo (older steps dropped)"));
            tip = QStringLiteral("The older steps were dropped to keep the undo history within %1 steps and %2 MB of "
                                 "memory.")
                      .arg(undo_limit)
                      .arg(history().budget >> 20);
        } else {
            a->setText(QStringLiteral("&Undo"));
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
