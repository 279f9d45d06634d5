#pragma once
// Reading a point file on every core: the text, given block after block
// (from a file or a pipe, never held whole) or held in memory, is cut at
// line ends into parts; once its head has settled how lines are read, the
// parts are read on a few threads, each into a state of the caller's own,
// and merged in the text's order, so that the result (rows, errors and
// their lines, groups, counts, form) is the one the sequential reader gives.
// At most a fixed number of parts are in flight at once (for a text read
// in blocks, twice as many as threads and at most 16 MiB of them): memory
// does not grow with the text.
#include "pointfile/point_file.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace VELK {

// Fills buffer with up to size bytes of the text, returning how many; 0 at
// its end. A source that fails returns 0 and tells its caller its own way.
using Block_source = std::function<std::size_t(char* buffer, std::size_t size)>;

// Fills buffer with up to size bytes of the text from offset, returning
// how many: fewer only at its end, 0 past it. Called from several threads
// at once (as pread(2) may be). A source that fails returns 0 and tells its
// caller its own way.
using Positioned_source = std::function<std::size_t(char* buffer, std::size_t size, std::uint64_t offset)>;

struct Parallel_read_options {
    std::size_t block_size = std::size_t(1) << 20; // bytes read at a time, the size of a part
    unsigned threads = 0;                          // threads that read parts; 0: one for each core
    std::size_t in_flight = 0; // parts in flight, each with a state of the caller's; 0: eight for each thread
    std::size_t total = 0;     // the text's size when known, for progress
    // Told after each part merged how many bytes of total are read;
    // returning false stops the reading, which then yields a cancelled
    // result.
    Point_file_progress progress;
};

// Where a parallel read hands its rows. Each part's rows go to one of the
// caller's states, its slot (of parallel_slots() slots), on the thread that
// reads the part: row(slot, row, offset), offset the byte offset of the
// row's text in the part, its line counted from the part's first line as
// line 1. Once read, a part is merged in the text's order on the calling
// thread: merge(slot, first_line, offset, whole), first_line the text's
// line number of the part's first line, offset the part's offset in the
// text and whole the result so far, this part's included; the slot's state
// must be as new afterwards, as it serves a later part. As with read_rows,
// once the result is not ok() the rows handed over must be dropped.
//
// A sink that needs only the points may take them in runs: with points
// given, the rows of the parts of a text whose rows are their x and y alone
// (no weight, uncertainty, correlation or excluded column read) go to
// points(slot, x, y, n) instead of row, n >= 1 of them a call, in the
// text's order, without their lines or texts. The head's rows, and those of
// a text read by the sequential reader, still go to row.
struct Parallel_sink {
    std::function<void(std::size_t slot, const Point_row& row, std::size_t offset)> row;
    std::function<void(std::size_t slot, std::size_t first_line, std::size_t offset, const Point_file_result& whole)>
        merge;
    std::function<void(std::size_t slot, const double* x, const double* y, std::size_t n)> points;
};

// The number of slots a parallel read with these options uses: the states
// the caller needs.
std::size_t parallel_slots(const Parallel_read_options& how);

// Reads the text that source gives with options. A head that does not
// settle (a text without a whole data line, or a NUL byte in the head), or
// more than head_limit bytes before the first data line, is read by the
// sequential reader: its rows go to slot 0 with their lines and offsets in
// the whole text, merged once at the end.
Point_file_result read_in_parallel(const Block_source& source, const Point_file_options& options,
                                   const Parallel_sink& sink, const Parallel_read_options& how = {});

// The same for a text of size bytes read at positions: the threads read
// their parts themselves, each block of the text once (and the ends of
// the lines that cross into the next block), so that no one thread copies
// the whole text.
Point_file_result read_in_parallel(const Positioned_source& source, std::uint64_t size,
                                   const Point_file_options& options, const Parallel_sink& sink,
                                   const Parallel_read_options& how = {});

// The same for a text in memory: the parts are views of it, and a row's
// text a view into text.
Point_file_result read_in_parallel(std::string_view text, const Point_file_options& options, const Parallel_sink& sink,
                                   const Parallel_read_options& how = {});

// The head of a text read in blocks is held until it settles; beyond this,
// the text is read by the sequential reader.
constexpr std::size_t parallel_head_limit = std::size_t(8) << 20;

} // namespace VELK
