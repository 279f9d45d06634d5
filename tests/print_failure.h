#pragma once
// Shared by the tests of printing that must fail: the set-up and the
// failure report replaced for the length of a test, a FIFO whose reader
// never blocks the writer, and a run in a child process under a file size
// limit.
#include "canvas/print_setup.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QString>
#include <QStringList>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace print_failure {

// Accepts every set-up with a PDF to path and records every failure report.
struct Print_to {
    explicit Print_to(const QString& path)
    {
        VELK::set_print_setup([path](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            return true;
        });
        VELK::set_print_failure_report([this](QWidget*, const QString& m) { reports << m; });
    }
    ~Print_to()
    {
        VELK::set_print_setup({});
        VELK::set_print_failure_report({});
    }
    Print_to(const Print_to&) = delete;
    Print_to& operator=(const Print_to&) = delete;
    QStringList reports;
};

// A FIFO with its reading end open without blocking: a writer that opened
// it would not wait, and what it wrote can be read back.
struct Fifo {
    explicit Fifo(const QString& path_) : path(path_)
    {
        if (mkfifo(QFile::encodeName(path).constData(), 0600) == 0)
            fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    }
    ~Fifo()
    {
        if (fd >= 0)
            close(fd);
    }
    Fifo(const Fifo&) = delete;
    Fifo& operator=(const Fifo&) = delete;
    bool ok() const { return fd >= 0; }
    // How many bytes a writer has put in so far.
    qint64 written() const
    {
        char buffer[4096];
        qint64 total = 0;
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
            total += n;
        return total;
    }
    QString path;
    int fd = -1;
};

// Runs body in a forked child whose files may grow to at most limit bytes,
// with SIGXFSZ ignored so that writes beyond it fail instead of killing the
// child. Returns body's result, or -1 when the child did not end normally
// (within 60 seconds).
inline int with_file_size_limit(rlim_t limit, const std::function<int()>& body)
{
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        alarm(60);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit r{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &r) != 0)
            _exit(100);
        _exit(body());
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The names in a folder, hidden ones included.
inline QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace print_failure
