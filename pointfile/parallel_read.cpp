// Reading a point file on every core: a ring of parts in flight, read by a
// few threads and merged in the text's order on the calling thread.
#include "pointfile/parallel_read.h"

#include "pointfile/line_reader.h"

#include <algorithm>
#include <cstdint>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace VELK {

namespace {

using internal::Line_form;

unsigned thread_count(const Parallel_read_options& how)
{
    const unsigned n = how.threads ? how.threads : std::thread::hardware_concurrency();
    return std::max(1u, n);
}

std::size_t lines_in(const char* b, const char* e)
{
    std::size_t n = 0;
    for (const char* p = b; (p = static_cast<const char*>(std::memchr(p, '\n', std::size_t(e - p)))); ++p)
        ++n;
    return n;
}

// The last line end in [b, e), or nullptr.
const char* last_line_end(const char* b, const char* e)
{
    return b == e ? nullptr : static_cast<const char*>(memrchr(b, '\n', std::size_t(e - b)));
}

// One part of the text in flight: its bytes (held here for a text read in
// blocks, a view otherwise), and what reading it gave.
struct Part {
    std::vector<char> buffer;
    const char* b = nullptr;
    const char* e = nullptr;
    std::size_t offset = 0; // in the text
    // For a text read at positions, the part's stretch: the lines that
    // begin in [from, to), read by the part's thread.
    std::uint64_t from = 0, to = 0;
    std::size_t bytes = 0; // of its lines
    std::size_t lines = 0;
    Point_file_result result;
    std::exception_ptr failure;
    bool done = false; // read, waiting to be merged
};

// The threads that read parts and the ring of parts they read: parts are
// handed over in the text's order and merged in the same order, each in
// the slot of its number modulo the ring's size. Destroying the pipeline
// stops the threads and waits for them, whatever the way out.
class Part_pipeline {
public:
    // With source, the threads read each part's stretch of a text of size
    // bytes themselves.
    Part_pipeline(const Line_form& form_, const Parallel_sink& sink_, std::size_t slots, unsigned threads,
                  const Positioned_source* source_ = nullptr, std::uint64_t size_ = 0, std::size_t block_ = 0)
        : form(form_), sink(sink_), parts(slots), source(source_), size(size_), block(block_)
    {
        try {
            for (unsigned i = 0; i < threads; ++i)
                workers.emplace_back([this] { work(); });
        } catch (...) {
            stop();
            throw;
        }
    }
    ~Part_pipeline() { stop(); }
    Part_pipeline(const Part_pipeline&) = delete;
    Part_pipeline& operator=(const Part_pipeline&) = delete;

    // Parts handed over and not merged are at most the slots, and for a
    // text read in blocks, whose parts hold their bytes, at most
    // blocks_in_flight.
    bool full() const { return handed - merged == (source || !holds_bytes ? parts.size() : blocks_in_flight); }
    void hold_bytes(std::size_t most)
    {
        holds_bytes = true;
        blocks_in_flight = std::min(most, parts.size());
    }
    bool empty() const { return handed == merged; }
    // The part to fill next, before hand_over().
    Part& next()
    {
        Part& p = parts[handed % parts.size()];
        if (p.buffer.empty() && !spare.empty()) {
            p.buffer = std::move(spare.back());
            spare.pop_back();
        }
        return p;
    }
    std::size_t next_slot() const { return handed % parts.size(); }
    void hand_over()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++handed;
        }
        work_ready.notify_one();
    }

    // The oldest part not merged: whether it is read, and waiting for it.
    bool oldest_done()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return parts[merged % parts.size()].done;
    }
    Part& oldest()
    {
        Part& p = parts[merged % parts.size()];
        std::unique_lock<std::mutex> lock(mutex);
        part_done.wait(lock, [&p] { return p.done; });
        return p;
    }
    std::size_t oldest_slot() const { return merged % parts.size(); }
    // After the oldest part was merged: its slot is free.
    void release()
    {
        Part& p = parts[merged % parts.size()];
        p.result = Point_file_result{};
        p.failure = nullptr;
        // The bytes' buffer serves the next part filled, whichever its slot.
        if (!p.buffer.empty())
            spare.push_back(std::move(p.buffer));
        p.buffer = {};
        std::lock_guard<std::mutex> lock(mutex);
        p.done = false;
        ++merged;
    }

private:
    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        work_ready.notify_all();
        for (std::thread& t : workers)
            t.join();
        workers.clear();
    }

    // Reads into buffer the lines that begin in [p.from, p.to): from the
    // byte before from (a line begins at from when it ends a line), on past
    // to until the line begun before it ends.
    void read_stretch(Part& p, std::vector<char>& buffer) const
    {
        const std::uint64_t at = p.from == 0 ? 0 : p.from - 1;
        const auto read_at = [&](std::size_t into, std::uint64_t offset, std::size_t n) {
            if (buffer.size() < into + n)
                buffer.resize(into + n);
            std::size_t got = 0;
            while (got < n) {
                const std::size_t k = (*source)(buffer.data() + into + got, n - got, offset + got);
                if (k == 0)
                    break;
                got += k;
            }
            return into + got;
        };
        if (buffer.capacity() < std::size_t(p.to - at) + 4096)
            buffer.reserve(std::size_t(p.to - at) + 4096);
        std::size_t n = read_at(0, at, std::size_t(p.to - at));
        const char* b = buffer.data();
        std::size_t start = 0;
        if (p.from != 0 && p.from != p.to) {
            const void* eol = std::memchr(b, '\n', n);
            start = eol ? std::size_t(static_cast<const char*>(eol) - b) + 1 : n;
        }
        std::size_t end = n;
        if (start < n && p.to < size && buffer[n - 1] != '\n') {
            // The line that goes on past to, read a little at a time (more
            // each time for a long one): the buffer stays near a block.
            for (std::size_t searched = n, more = 4096;; more = std::min(2 * more, block)) {
                const std::size_t before = n;
                n = read_at(n, at + n, more);
                b = buffer.data();
                const void* eol = std::memchr(b + searched, '\n', n - searched);
                if (eol || n == before) {
                    end = eol ? std::size_t(static_cast<const char*>(eol) - b) + 1 : n;
                    break;
                }
                searched = n;
            }
        }
        p.b = buffer.data() + start;
        p.e = buffer.data() + std::max(start, end);
        p.offset = std::size_t(at) + start;
    }

    void work()
    {
        std::vector<char> buffer; // this thread's, for a text read at positions
        for (;;) {
            std::size_t number = 0;
            {
                std::unique_lock<std::mutex> lock(mutex);
                work_ready.wait(lock, [this] { return stopping || taken < handed; });
                if (stopping)
                    return;
                number = taken++;
            }
            const std::size_t slot = number % parts.size();
            Part& p = parts[slot];
            try {
                if (source)
                    read_stretch(p, buffer);
                const char* b = p.b;
                const Row_sink rows = [this, slot, b](const Point_row& row) {
                    sink.row(slot, row, std::size_t(row.text.data() - b));
                };
                const internal::Point_run_sink runs = [this, slot](const double* x, const double* y, std::size_t n) {
                    sink.points(slot, x, y, n);
                };
                p.bytes = std::size_t(p.e - p.b);
                p.lines = p.b == p.e
                              ? 0
                              : internal::read_part(form, p.b, p.e, 1, rows, p.result, sink.points ? &runs : nullptr);
            } catch (...) {
                p.failure = std::current_exception();
            }
            // Only the oldest part not merged is waited for: the calling
            // thread is woken for that one alone, not once for every part.
            bool oldest = false;
            {
                std::lock_guard<std::mutex> lock(mutex);
                p.done = true;
                oldest = number == merged;
            }
            if (oldest)
                part_done.notify_all();
        }
    }

    const Line_form form;
    const Parallel_sink& sink;
    std::vector<Part> parts;
    const Positioned_source* source = nullptr;
    std::uint64_t size = 0;
    std::size_t block = 0;
    bool holds_bytes = false;
    std::size_t blocks_in_flight = 0;
    std::vector<std::vector<char>> spare; // buffers of parts merged
    std::vector<std::thread> workers;
    std::mutex mutex;
    std::condition_variable work_ready, part_done;
    bool stopping = false;
    // Parts handed over, taken by a thread, and merged, counted from the
    // first; handed and merged change on the calling thread only.
    std::size_t handed = 0, taken = 0, merged = 0;
};

// Reads the parts that produce makes after a settled head: produce(part)
// fills a part and returns whether it holds anything, and sets at_end
// once the text has ended. whole holds the head's result, first_line the
// line after it, done the head's bytes.
template <class Produce>
Point_file_result read_parts(const Line_form& form, Point_file_result whole, std::size_t first_line, std::size_t done,
                             const Parallel_sink& sink, const Parallel_read_options& how, Produce produce,
                             const Positioned_source* source = nullptr, std::uint64_t size = 0,
                             bool holds_bytes = false)
{
    Part_pipeline pipeline(form, sink, parallel_slots(how), thread_count(how), source, size,
                           std::max<std::size_t>(1, how.block_size));
    // Blocks in flight: enough to keep the threads busy while the calling
    // thread reads the next, and at most 16 MiB of them (for a pipe, which
    // one thread reads at its own pace, more would only hold more).
    if (holds_bytes) {
        const std::size_t block = std::max<std::size_t>(1, how.block_size);
        const std::size_t most = std::max<std::size_t>(2, (std::size_t(16) << 20) / block);
        pipeline.hold_bytes(std::min(2 * std::size_t(thread_count(how)), most));
    }
    bool at_end = false;
    bool stopped = false;
    const auto merge_oldest = [&] {
        Part& p = pipeline.oldest();
        if (p.failure)
            std::rethrow_exception(p.failure);
        internal::merge_part(whole, std::move(p.result), first_line);
        sink.merge(pipeline.oldest_slot(), first_line, p.offset, whole);
        first_line += p.lines;
        done += p.bytes;
        pipeline.release();
        if (how.progress && !how.progress(done, how.total)) {
            whole.cancelled = true;
            whole.points = {};
            stopped = true;
        }
    };
    while (!stopped) {
        // Parts already read are merged first, so that their slots serve
        // the next blocks.
        if (!pipeline.empty() && pipeline.oldest_done()) {
            merge_oldest();
            continue;
        }
        if (!at_end && !pipeline.full()) {
            if (produce(pipeline.next(), at_end))
                pipeline.hand_over();
            continue;
        }
        if (pipeline.empty())
            break;
        merge_oldest();
    }
    if (!whole.cancelled)
        internal::finish_parts(whole);
    return whole;
}

// The rows of a text read by the sequential reader, to slot 0, with their
// offsets in base (none for rows held apart from it).
Row_sink slot_zero(const Parallel_sink& sink, const char* base, std::size_t size)
{
    return [&sink, base, size](const Point_row& row) {
        const char* t = row.text.data();
        const bool inside = base && t >= base && t <= base + size;
        sink.row(0, row, inside ? std::size_t(t - base) : std::size_t(-1));
    };
}

// Makes parts of a text read in blocks: each part the bytes left over from
// the last one and a block, up to the block's last line end (more blocks
// while a line goes on past it).
class Block_parts {
public:
    Block_parts(const Block_source& source_, std::size_t block_) : source(source_), block(block_) {}

    // The bytes read before that the next part begins with, and its offset.
    void carry_over(std::vector<char> bytes, std::size_t at)
    {
        carry = std::move(bytes);
        offset = at;
    }

    bool operator()(Part& p, bool& at_end)
    {
        std::size_t n = carry.size();
        if (p.buffer.size() < n + block)
            p.buffer.resize(n + block);
        std::copy(carry.begin(), carry.end(), p.buffer.begin());
        const char* last = last_line_end(p.buffer.data(), p.buffer.data() + n);
        while (!ended) {
            const std::size_t before = n;
            n += fill(p.buffer.data() + n, p.buffer.size() - n);
            if (const char* l = last_line_end(p.buffer.data() + before, p.buffer.data() + n))
                last = l;
            if (last)
                break;
            if (!ended)
                p.buffer.resize(p.buffer.size() + block); // a line longer than a block
        }
        at_end = ended;
        const std::size_t cut = ended ? n : std::size_t(last + 1 - p.buffer.data());
        carry.assign(p.buffer.begin() + std::ptrdiff_t(cut), p.buffer.begin() + std::ptrdiff_t(n));
        p.b = p.buffer.data();
        p.e = p.b + cut;
        p.offset = offset;
        offset += cut;
        return cut > 0;
    }

    // Fills [b, b + size) from the source unless it ends first; returns the
    // bytes read.
    std::size_t fill(char* b, std::size_t size)
    {
        std::size_t got = 0;
        while (got < size && !ended) {
            const std::size_t k = source(b + got, size - got);
            if (k == 0)
                ended = true;
            got += k;
        }
        return got;
    }

private:
    const Block_source& source;
    std::size_t block;
    std::vector<char> carry;
    std::size_t offset = 0;
    bool ended = false;
};

// Makes parts of a text in memory: views of about a block each, cut after a
// line end.
class Text_parts {
public:
    Text_parts(std::string_view text, std::size_t from, std::size_t block_)
        : begin(text.data()), p(text.data() + from), end(text.data() + text.size()), block(block_)
    {
    }

    bool operator()(Part& part, bool& at_end)
    {
        const char* e = end;
        if (std::size_t(end - p) > block) {
            const char* cut = last_line_end(p, p + block);
            if (!cut)
                cut = static_cast<const char*>(std::memchr(p + block, '\n', std::size_t(end - p - block)));
            e = cut ? cut + 1 : end;
        }
        part.b = p;
        part.e = e;
        part.offset = std::size_t(p - begin);
        p = e;
        at_end = p == end;
        return part.e != part.b;
    }

private:
    const char* begin;
    const char* p;
    const char* end;
    std::size_t block;
};

// Makes the stretches of a text read at positions: a block each, from
// where the head ended.
class Stretches {
public:
    Stretches(std::uint64_t from, std::uint64_t size_, std::size_t block_) : at(from), size(size_), block(block_) {}

    bool operator()(Part& part, bool& at_end)
    {
        if (at >= size) {
            at_end = true;
            return false;
        }
        part.from = at;
        part.to = std::min<std::uint64_t>(size, at + block);
        at = part.to;
        at_end = at == size;
        return true;
    }

private:
    std::uint64_t at, size;
    std::size_t block;
};

} // namespace

// Parts read wait for the oldest to be merged; a thread that the machine
// holds back with the oldest part stops the others only once every slot
// waits. Slots without bytes are cheap (a result and the caller's state);
// the parts of a text read in blocks, which hold their bytes, are fewer.
std::size_t parallel_slots(const Parallel_read_options& how)
{
    return how.in_flight != 0 ? how.in_flight : 8 * std::size_t(thread_count(how));
}

namespace {

// Reads the head of a text read in blocks until it settles, then hands
// over to go_on(form, head's result, the line after the head, the bytes
// it took, the blocks, the bytes read past it); or reads the whole text
// with the sequential reader (a head that does not settle, or one longer
// than parallel_head_limit).
template <class Go_on>
Point_file_result read_head(const Block_source& source, const Point_file_options& options, const Parallel_sink& sink,
                            const Parallel_read_options& how, Go_on go_on)
{
    const std::size_t block = std::max<std::size_t>(1, how.block_size);
    std::vector<char> head;
    Block_parts blocks(source, block);
    for (;;) {
        const std::size_t before = head.size();
        head.resize(before + block);
        const std::size_t got = blocks.fill(head.data() + before, block);
        head.resize(before + got);
        const bool ended = got < block;
        if (ended || std::memchr(head.data() + before, '\n', got)) {
            Point_file_result result;
            Line_form form;
            const Row_sink rows = slot_zero(sink, head.data(), head.size());
            const std::size_t consumed =
                internal::settle_form(std::string_view(head.data(), head.size()), rows, options, result, form);
            if (consumed != 0) {
                sink.merge(0, 1, 0, result);
                std::vector<char> rest(head.begin() + std::ptrdiff_t(consumed), head.end());
                const std::size_t first_line = lines_in(head.data(), head.data() + consumed) + 1;
                std::vector<char>().swap(head);
                return go_on(form, std::move(result), first_line, consumed, blocks, std::move(rest));
            }
        }
        if (ended) {
            const std::string_view text(head.data(), head.size());
            Point_file_result result =
                read_rows(text, slot_zero(sink, head.data(), head.size()), options, how.progress);
            sink.merge(0, 1, 0, result);
            return result;
        }
        if (head.size() > parallel_head_limit) {
            // A head this long is read as it comes, by the sequential reader.
            Point_file_reader reader(slot_zero(sink, nullptr, 0), how.total, options);
            bool more = reader.feed(std::string_view(head.data(), head.size()));
            std::vector<char>().swap(head);
            std::vector<char> buffer(block);
            while (more) {
                const std::size_t n = blocks.fill(buffer.data(), block);
                if (n == 0)
                    break;
                more = reader.feed(std::string_view(buffer.data(), n));
            }
            Point_file_result result = reader.finish();
            sink.merge(0, 1, 0, result);
            return result;
        }
    }
}

} // namespace

Point_file_result read_in_parallel(const Block_source& source, const Point_file_options& options,
                                   const Parallel_sink& sink, const Parallel_read_options& how)
{
    return read_head(source, options, sink, how,
                     [&](const Line_form& form, Point_file_result&& result, std::size_t first_line,
                         std::size_t consumed, Block_parts& blocks, std::vector<char>&& rest) {
                         blocks.carry_over(std::move(rest), consumed);
                         return read_parts(form, std::move(result), first_line, consumed, sink, how, std::ref(blocks),
                                           nullptr, 0, true);
                     });
}

Point_file_result read_in_parallel(const Positioned_source& source, std::uint64_t size,
                                   const Point_file_options& options, const Parallel_sink& sink,
                                   const Parallel_read_options& how)
{
    // The head read as blocks from the start; the bytes read past it are
    // read again by the threads.
    std::uint64_t offset = 0;
    const Block_source blocks = [&](char* buffer, std::size_t n) -> std::size_t {
        const std::uint64_t left = offset >= size ? 0 : size - offset;
        const std::size_t k = left == 0 ? 0 : source(buffer, std::size_t(std::min<std::uint64_t>(n, left)), offset);
        offset += k;
        return k;
    };
    return read_head(blocks, options, sink, how,
                     [&](const Line_form& form, Point_file_result&& result, std::size_t first_line,
                         std::size_t consumed, Block_parts&, std::vector<char>&&) {
                         return read_parts(form, std::move(result), first_line, consumed, sink, how,
                                           Stretches(consumed, size, std::max<std::size_t>(1, how.block_size)), &source,
                                           size);
                     });
}

Point_file_result read_in_parallel(std::string_view text, const Point_file_options& options, const Parallel_sink& sink,
                                   const Parallel_read_options& how)
{
    Point_file_result result;
    Line_form form;
    const std::size_t consumed =
        internal::settle_form(text, slot_zero(sink, text.data(), text.size()), options, result, form);
    if (consumed == 0) {
        result = read_rows(text, slot_zero(sink, text.data(), text.size()), options, how.progress);
        sink.merge(0, 1, 0, result);
        return result;
    }
    sink.merge(0, 1, 0, result);
    const std::size_t first_line = lines_in(text.data(), text.data() + consumed) + 1;
    return read_parts(form, std::move(result), first_line, consumed, sink, how,
                      Text_parts(text, consumed, std::max<std::size_t>(1, how.block_size)));
}

} // namespace VELK
