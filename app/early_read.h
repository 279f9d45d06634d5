#pragma once
// The files given on the command line, read ahead on a thread of their own
// while the program starts and builds its window, so that the time of the
// one and the time of the other overlap; the window's Open then takes what
// was read instead of reading it again (Point_document::load).
//
// Only what that Open reads at once is read ahead, as it reads it: the
// files one after the other with the reader's own choice of the columns,
// each into the data Open would make of it, its source kept when it is the
// one file given. Whatever Open would not take as it is, Open reads itself,
// as it always did: a file whose columns need choosing waits for the import
// dialog; one that did not read (cannot be read, holds an error, changed
// while it was read) is read again, so that its messages are Open's own, in
// the user's language; so is one that changed since it was read ahead.
#include "app/point_extras.h"
#include "app/point_file_io.h"
#include "pointfile/point_file.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class Early_read {
public:
    // Starts reading files ahead, as an Open of them that replaces the
    // points reads them. While it stands, take_early_read() takes from it.
    // progress_hook (for the tests) is called on the reading thread each
    // time it told the progress of a file, before it reads on.
    explicit Early_read(const QStringList& files, std::function<void()> progress_hook = {});
    // Stops what is still being read and drops what was not taken.
    ~Early_read();
    Early_read(const Early_read&) = delete;
    Early_read& operator=(const Early_read&) = delete;

    // What take_early_read() does, from this one.
    bool take(const QString& file, const std::string& head, bool keep_source, const Point_file_read_progress& progress,
              Point_data& data, VELK::Point_file_result& result);
    // How many files' reads were taken, for the tests.
    std::size_t taken() const { return taken_count; }

    // For the tests: waits until every file was read ahead or passed over.
    void wait_until_read();

private:
    struct File;
    void read_all();
    void read_one(File& f);

    std::vector<std::unique_ptr<File>> files;
    std::mutex lock;
    std::condition_variable finished;
    std::atomic<bool> stopping{false};
    const std::function<void()> progress_hook;
    std::size_t taken_count = 0;
    std::thread reader;
};

// Takes what the Early_read standing now read ahead of file, when it read
// it as an Open with keep_source would and the file is still as it was
// then (its head, as Open read it, among what is looked at): waits for its read to end, telling progress on this thread
// as the read goes on (progress returning false cancels it, and the result is cancelled), and moves what it read into
// data and result. False when there is nothing to take: the caller reads the file itself. Each file read ahead is taken
// once.
bool take_early_read(const QString& file, const std::string& head, bool keep_source,
                     const Point_file_read_progress& progress, Point_data& data, VELK::Point_file_result& result);
