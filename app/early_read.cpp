#include "app/early_read.h"

#include "app/point_data_file.h"

#include <QFile>

#include <chrono>
#include <exception>
#include <system_error>
#include <utility>
#include <sys/stat.h>

namespace {

// The Early_read standing, if any; used on the main thread only.
Early_read* standing = nullptr;

// A file as it stood: one written, cut, grown, touched or put in its place
// since is another.
struct File_state {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{}, changed{};

    bool operator==(const File_state& o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec
               && modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec
               && changed.tv_nsec == o.changed.tv_nsec;
    }
};

// The state of the file at path now; false when it has none to read.
bool state_of(const QString& path, File_state& state)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    state = File_state{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    return true;
}

// How the files are read ahead: on every core but two, left to the
// program's start (its own thread and the window system's). With every core
// reading, the window took up to twice as long to be built, and the read was
// done no sooner. The parts are the same: so are the data.
Point_file_parts ahead_parts()
{
    const unsigned cores = std::thread::hardware_concurrency();
    Point_file_parts parts;
    parts.threads = cores > 2 ? cores - 2 : 1;
    return parts;
}

// How often a wait for a long read lets the progress dialog see to its
// events when the read tells nothing new.
constexpr std::chrono::milliseconds progress_turn{50};

} // namespace

struct Early_read::File {
    QString path;
    // Set by the reading thread, read by take() once done is set; all under
    // the lock.
    bool done = false;
    bool usable = false; // read whole without an error, unchanged meanwhile
    bool keep = false;   // its source kept
    std::string head;    // its head, as Open reads it
    File_state state;    // as it was read
    Point_data data;
    VELK::Point_file_result result;
    // The progress told so far, and how often it was told.
    qint64 bytes = 0, total = 0, lines = 0;
    unsigned long told = 0;
    bool taken = false; // by take() alone, on the main thread
    // Set by take() when the user cancelled, read by the reading thread.
    std::atomic<bool> cancel{false};
};

Early_read::Early_read(const QStringList& paths, std::function<void()> progress_hook_)
    : progress_hook(std::move(progress_hook_))
{
    for (const QString& p : paths) {
        files.push_back(std::make_unique<File>());
        files.back()->path = p;
    }
    standing = this;
    try {
        reader = std::thread([this] { read_all(); });
    } catch (const std::system_error&) {
        // No thread to read ahead: Open reads every file itself.
        for (const std::unique_ptr<File>& f : files)
            f->done = true;
    }
}

Early_read::~Early_read()
{
    if (standing == this)
        standing = nullptr;
    stopping = true;
    if (reader.joinable())
        reader.join();
}

void Early_read::read_all()
{
    const Reading_ahead ahead;
    for (const std::unique_ptr<File>& f : files) {
        // What failed here, memory that ran out among it, Open meets again
        // on its own read and tells as it always did.
        try {
            if (!stopping)
                read_one(*f);
        } catch (const std::exception&) {
        }
        {
            const std::lock_guard<std::mutex> l(lock);
            f->done = true;
        }
        finished.notify_all();
    }
}

void Early_read::read_one(File& f)
{
    File_state before, after;
    std::string head;
    QString error;
    if (!state_of(f.path, before) || !read_file_head(f.path, head, error))
        return;
    // As Open decides it, from the head with the reader's own options.
    const VELK::Point_file_format format = VELK::read_rows(head, {}, {}).format;
    if (VELK::columns_need_choosing(format))
        return;
    const bool keep = files.size() == 1 && keeps_source(format);
    Point_data data;
    VELK::Point_file_result result;
    const bool read = read_point_data(
        f.path, {}, keep, data, result, error,
        [&](qint64 done, qint64 total, qint64 lines) {
            {
                const std::lock_guard<std::mutex> l(lock);
                f.bytes = done;
                f.total = total;
                f.lines = lines;
                ++f.told;
            }
            finished.notify_all();
            if (progress_hook)
                progress_hook();
            return !f.cancel && !stopping;
        },
        ahead_parts());
    // A file changed while it was read has two texts' parts.
    if (!read || !result.ok() || !state_of(f.path, after) || !(after == before)) {
        data = Point_data();
        give_memory_back();
        return;
    }
    const std::lock_guard<std::mutex> l(lock);
    f.usable = true;
    f.keep = keep;
    f.head = std::move(head);
    f.state = before;
    f.data = std::move(data);
    f.result = std::move(result);
}

void Early_read::wait_until_read()
{
    std::unique_lock<std::mutex> l(lock);
    finished.wait(l, [this] { return files.empty() || files.back()->done; });
}

bool Early_read::take(const QString& path, const std::string& head, bool keep_source,
                      const Point_file_read_progress& progress, Point_data& data, VELK::Point_file_result& result)
{
    File* f = nullptr;
    for (const std::unique_ptr<File>& each : files)
        if (each->path == path && !each->taken) {
            f = each.get();
            break;
        }
    if (!f)
        return false;
    f->taken = true;
    Point_data read;
    VELK::Point_file_result read_result;
    bool usable = false, cancelled = false;
    {
        std::unique_lock<std::mutex> l(lock);
        unsigned long seen = 0;
        while (!f->done) {
            // The dialog is told on this thread, without the lock: it sees
            // to its events, the user's Cancel among them.
            if (progress && f->told > 0 && !cancelled) {
                const qint64 bytes = f->bytes, total = f->total, lines = f->lines;
                seen = f->told;
                l.unlock();
                const bool go_on = progress(bytes, total, lines);
                l.lock();
                if (!go_on) {
                    cancelled = true;
                    f->cancel = true;
                }
            }
            finished.wait_for(l, progress_turn, [&] { return f->done || (progress && !cancelled && f->told != seen); });
        }
        usable = f->usable && f->keep == keep_source && f->head == head;
        read = std::move(f->data);
        read_result = std::move(f->result);
    }
    if (cancelled) {
        read = Point_data();
        give_memory_back();
        result = VELK::Point_file_result();
        result.cancelled = true;
        return true;
    }
    // Unchanged since it was read: reading it now would give the same.
    File_state now;
    if (!usable || !state_of(path, now) || !(now == f->state)) {
        read = Point_data();
        give_memory_back();
        return false;
    }
    data = std::move(read);
    result = std::move(read_result);
    ++taken_count;
    return true;
}

bool take_early_read(const QString& file, const std::string& head, bool keep_source,
                     const Point_file_read_progress& progress, Point_data& data, VELK::Point_file_result& result)
{
    return standing && standing->take(file, head, keep_source, progress, data, result);
}
