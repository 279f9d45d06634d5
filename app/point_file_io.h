#pragma once
// Point files on disk and on standard input: their bytes read with the
// checks that outside input needs, and points saved so that a failure
// leaves the old file as it was.
#include "app/point_store.h"
#include "pointfile/parallel_read.h"
#include "app/point_file_messages.h"
#include "pointfile/point_file.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <sys/stat.h>
#include <functional>
#include <list>
#include <string>
#include <string_view>

// While one stands, the calling thread reads files ahead of the window
// (app/early_read.h): the messages of what fails there are never shown (the
// window reads it again) and are left untranslated, since the translations
// may not be installed yet.
class Reading_ahead {
public:
    Reading_ahead();
    ~Reading_ahead();
    Reading_ahead(const Reading_ahead&) = delete;
    Reading_ahead& operator=(const Reading_ahead&) = delete;
};

// Larger files are refused before they are read.
constexpr qint64 max_point_file_bytes = qint64(1) << 30;

// Opens path for reading, without blocking, and checks it once open: only
// a regular file has an end and a size known in advance; a device or a
// FIFO, even one put in the file's place after a look at its name, could
// block or go on without end. The descriptor, with st its state, or -1 and
// error ("PATH: cause") when it is none to read.
int open_regular_file(const QString& path, struct stat& st, QString& error);

// Whether the file of fd is still as it was when opened (st): a file cut
// short, grown or written to while its parts were read gives parts of two
// texts.
bool file_unchanged(int fd, const struct stat& st);

// Reads the whole of a regular file of at most max_point_file_bytes.
// Devices, FIFOs, folders and missing files are refused with a message
// naming the file; a block with a NUL byte refuses it at once, with the
// place of the byte ("PATH:LINE:COLUMN: ..."), without reading on.
bool read_file_bytes(const QString& path, QByteArray& bytes, QString& error);

// Reads stream to its end, at most max_point_file_bytes; a block with a
// NUL byte refuses it at once, with the place of the byte, without
// reading on.
bool read_stream_bytes(std::FILE* stream, QByteArray& bytes, QString& error);

// Bytes a file is read in at a time.
constexpr std::size_t point_file_block_bytes = std::size_t(1) << 16;

// Told after each block how many bytes of how many were read and about how
// many lines the file holds (from the lines of what was read); returning
// false cancels the reading.
using Point_file_read_progress = std::function<bool(qint64 done, qint64 total, qint64 lines)>;

// Reads the regular file path (at most max_point_file_bytes) block after
// block, without holding its text: its points go into a list that is
// appended to points only when the whole file read without an error. A
// file that cannot be read gives false and error ("PATH: cause"); a file
// read gives true and the reader's result, with errors, or cancelled.
// Whatever failed or was cancelled gives its memory back. A file read
// whole has its form remembered (point_file_format).
bool read_point_file(const QString& path, Point_list& points, VELK::Point_file_result& result, QString& error,
                     const Point_file_read_progress& progress = {});

// Reads the regular file path as read_point_file does, with options,
// handing each row to sink as it is read. With text, the file's bytes are
// put there as they are read (a row's line lies in it when the row is
// handed over). When the file turns out to hold an error (not skipped),
// cannot be read or is cancelled, text is emptied and on_failure is called
// once, so that the caller drops what it kept; the file's form is
// remembered only for a file read whole.
bool read_point_rows(const QString& path, const VELK::Point_file_options& options, const VELK::Row_sink& sink,
                     VELK::Point_file_result& result, QString& error, const Point_file_read_progress& progress = {},
                     std::string* text = nullptr, const std::function<void()>& on_failure = {});

// How read_point_parts cuts a file: the size of a part and the threads
// that read the parts (0: one for each core; never more than the file has
// parts). With sequential, read_point_data reads the file block after
// block with the sequential reader instead, on the calling thread: what
// the parts must add up to.
struct Point_file_parts {
    std::size_t block_size = std::size_t(1) << 20;
    unsigned threads = 0;
    bool sequential = false;
};

// Reads the regular file path (at most max_point_file_bytes) with options
// on every core: its parts' rows go to sink's slots on the threads that
// read them and each part is merged in the file's order on this thread,
// as read_in_parallel does; progress is told after each part merged and
// can cancel. With text, the file is read whole into text first and the
// parts are views of it (a row's offset then lies in text); without, the
// threads read their parts at their positions and the text is never held.
// Returns as read_point_rows: false with error when the file cannot be
// read; true with the reader's result otherwise, its form remembered when
// it is ok(). Once the result is not ok() (an error, or cancelled) text is
// emptied and the caller drops what the slots were given.
bool read_point_parts(const QString& path, const VELK::Point_file_options& options, const VELK::Parallel_sink& sink,
                      VELK::Point_file_result& result, QString& error, const Point_file_read_progress& progress = {},
                      std::string* text = nullptr, const Point_file_parts& parts = {});

// The slots a read_point_parts with parts uses: the states its sink needs.
std::size_t point_file_slots(const Point_file_parts& parts = {});

// Bytes of a file's head that the import dialog previews and its form is
// told from.
constexpr std::size_t point_file_head_bytes = std::size_t(1) << 16;

// The first point_file_head_bytes of the regular file path, cut after its
// last whole line (a file that short is read whole). False with error
// ("PATH: cause") when it cannot be read.
bool read_file_head(const QString& path, std::string& head, QString& error);

// The length of text's whole lines: up to and with its last line end when
// more text follows, else all of it.
std::size_t whole_lines(std::string_view text, bool more);

// Returns freed memory to the system where the C library keeps it (after
// a large list was freed).
void give_memory_back();

// The form of the point file at path as this program last read or wrote it,
// or, when the file changed since, as it is read now. False when path is no
// point file that reads without an error.
bool point_file_format(const QString& path, VELK::Point_file_format& format);

// How many rows of the file at path did not read and were passed over
// when this program last read it (with skip_bad_rows); 0 when none, or when
// the file changed since.
std::size_t skipped_rows(const QString& path);

// Remembers the form of the file just written at path as its head shows
// it, so that point_file_format need not read it whole again.
void remember_written_form(const QString& path);

// What saving in layout over a file of format would leave out: "the
// columns id, Name and weight", "the comment lines"; empty when nothing.
QString left_out_by_saving(const VELK::Point_file_format& format);

// The reader's result for bytes; the points read go straight into a list
// of the point store's own kind, which is appended to points only when the
// whole text was read without an error.
VELK::Point_file_result parse_points(const QByteArray& bytes, Point_list& points,
                                     const VELK::Point_file_progress& progress = {});

// The text of a point file holding points.
std::string point_file_text(const Point_list& points, const VELK::Point_file_layout& layout = {});

// Writes points to path in layout by write_file_safely, a block at a time,
// and remembers the form it gave the file.
bool save_points(const QString& path, const Point_list& points, const VELK::Point_file_layout& layout, QString& error);

// What write_in_blocks writes: appends the file's text to text, calling
// put_when_full after each piece, which writes text out and empties it once
// it holds a block; false (or put_when_full's false) fails the write.
using Block_text = std::function<bool(std::string& text, const std::function<bool()>& put_when_full)>;

// Writes to path by write_file_safely a block at a time, so that the text
// of a large set is never held whole; on failure the old file is untouched.
bool write_in_blocks(const QString& path, const Block_text& write, QString& error);

// Writes text to path by write_file_safely: a target that is not a
// regular file is refused, and on failure the old file is untouched.
bool save_file_bytes(const QString& path, const std::string& text, QString& error);
