#include "app/point_steps.h"

#include "app/point_edit.h"
#include "app/point_exclusion.h"
#include "app/store_cache.h"

#include <algorithm>
#include <iterator>
#include <list>
#include <utility>

#include <unistd.h>

namespace point_steps {

namespace {

// What a point held by a step costs: its list node (two links and the
// handle) and its coordinates, a small block each (kernel/small_blocks.h).
// 48 bytes on a 64-bit system.
constexpr std::size_t held_point_bytes = 2 * VELK::small_blocks::block_size;
// A point's extras held in an array; an excluded point held in an array,
// its coordinates a small block.
constexpr std::size_t held_extra_bytes = sizeof(Point_extra);
constexpr std::size_t held_excluded_bytes = sizeof(Excluded_point) + VELK::small_blocks::block_size;

std::size_t held_bytes_of(const Point_list& points, const std::vector<Point_extra>& extras,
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

// Where the point last moved lies in the list, while the store is as that
// move left it: each step of a drag finds its point at once, not by a walk
// of the list.
struct Moved_place {
    Store_key key;
    std::size_t index = 0;
    Point_list::iterator place;
};

std::optional<Moved_place>& moved_place()
{
    static std::optional<Moved_place> p;
    return p;
}

Point_list::iterator point_at(std::size_t index)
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

// Appends points after every point of the data: the included ones to the
// store, the excluded ones (before counted from the first appended point)
// after every excluded point, with their extras.
class Add_points : public Point_step {
public:
    Add_points(Point_list points, const QString& name) : Point_step(name), held(std::move(points))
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
        auto t = std::make_unique<Add_points>(Point_list(), text());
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
    Point_list held;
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
    // With a file, the step makes the points that file's, as they are after
    // the step.
    Replace_points(Point_data data, const QString& name, std::optional<QString> file_)
        : Point_step(name), held(std::move(data.points)), held_extras(std::move(data.extras)),
          held_excluded(std::move(data.excluded)), held_source(std::move(data.source)), file(std::move(file_))
    {
    }

    std::size_t held_bytes() const override
    {
        return held_bytes_of(held, held_extras, held_excluded) + held_bytes_of(held_source);
    }

protected:
    void apply() override { swap_in(); }
    void revert() override { swap_in(); }

    std::unique_ptr<Point_step> take_contents() override
    {
        auto t = std::make_unique<Replace_points>(Point_data(), text(), std::move(file));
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
        // The state after the step is known once it is numbered, before it
        // is first done.
        if (file) {
            document = Document{*file, after};
            file.reset();
        }
        point_store.swap(held);
        point_extras.swap(held_extras);
        excluded_points.swap(held_excluded);
        point_source.swap(held_source);
        if (document)
            std::swap(*document, history().document);
        store_changed(Store_change::replaced());
    }

    Point_list held;
    std::vector<Point_extra> held_extras;
    std::vector<Excluded_point> held_excluded;
    std::shared_ptr<const Point_source> held_source;
    std::optional<QString> file;
    // The document the step gives, or none when it keeps the one there is.
    std::optional<Document> document;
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
    Point_list held;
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
        Point_list::const_iterator first;
        indices = point_exclusion::include_at(positions, &first);
        return indices.size() == 1 ? Store_change::added(indices.front(), 1, first) : Store_change::replaced();
    }

    std::vector<std::size_t> places;
    std::vector<std::size_t> other; // the places that undo the step, once it was done
    bool exclude;
    bool extras_were_empty = true;
};

} // namespace

std::size_t default_budget()
{
    const unsigned long long gib = 1ull << 30;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || page <= 0)
        return std::size_t(gib);
    return std::size_t(std::min(gib, (unsigned long long)(pages) * (unsigned long long)(page) / 4));
}

History& history()
{
    static History* h = new History;
    return *h;
}

void store_changed(const Store_change& change)
{
    ++change_count;
    Store_cache::shared().apply(change);
    emit Point_store_notifier::instance().changed();
}

Point_step* add_points_step(Point_data data, const QString& name) { return new Add_points(std::move(data), name); }

Point_step* replace_points_step(Point_data data, const QString& name, std::optional<QString> file)
{
    return new Replace_points(std::move(data), name, std::move(file));
}

Point_step* move_point_step(std::size_t index, const Point& to, int drag) { return new Move_point(index, to, drag); }

Point_step* delete_point_step(std::size_t index) { return new Delete_point(index); }

Point_step* exclusion_step(std::vector<std::size_t> places, bool exclude, const QString& name)
{
    return new Exclusion(std::move(places), exclude, name);
}

} // namespace point_steps
