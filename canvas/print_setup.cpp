#include "canvas/print_setup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace VELK {

namespace {

Print_setup& current_setup()
{
    static Print_setup setup;
    return setup;
}

Print_failure_report& current_report()
{
    static Print_failure_report report;
    return report;
}

QString failure(const QString& why)
{
    return QCoreApplication::translate("VELK::Print_setup", "Printing failed: %1").arg(why);
}

// Whether the file holds a whole printout. A PDF document ends with the
// end-of-file mark, and the cross-reference table that its trailer points
// at is there: a disk that filled up or a size limit cuts the file short of
// both. Of any other output only an empty file is known to be wrong.
bool output_complete(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = f.size();
    if (f.peek(5) != "%PDF-")
        return size > 0;
    if (size < 32)
        return false;
    const qint64 tail_size = std::min<qint64>(size, 1024);
    if (!f.seek(size - tail_size))
        return false;
    const QByteArray tail = f.read(tail_size).trimmed();
    if (!tail.endsWith("%%EOF"))
        return false;
    const int at = tail.lastIndexOf("startxref");
    if (at < 0)
        return false;
    bool ok = false;
    const qint64 xref = tail.mid(at + 9, tail.size() - at - 9 - 5).trimmed().toLongLong(&ok);
    if (!ok || xref < 0 || xref > size - 4 || !f.seek(xref))
        return false;
    return f.read(4) == "xref";
}

// The system's own words for why path cannot grow (a full disk, a file
// size limit), found by adding one byte at its end; empty when it can grow
// now. A printer writes its file itself and keeps the cause to itself.
QString growth_failure(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    const char byte = 0;
    ssize_t n;
    do
        n = ::write(fd, &byte, 1);
    while (n < 0 && errno == EINTR);
    const int code = errno;
    ::close(fd);
    return n == 1 ? QString() : QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

void set_print_setup(Print_setup setup) { current_setup() = std::move(setup); }

bool run_print_setup(QPrinter& printer, QWidget* parent)
{
    if (current_setup())
        return current_setup()(printer, parent);
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

void set_print_failure_report(Print_failure_report report) { current_report() = std::move(report); }

void report_print_failure(QWidget* parent, const QString& message)
{
    if (current_report())
        current_report()(parent, message);
    else
        QMessageBox::warning(parent, QCoreApplication::translate("VELK::Print_setup", "Print"), message);
}

QString print_checked(QPrinter& printer, const std::function<void(QPainter&)>& paint)
{
    const QString target = printer.outputFileName();
    if (target.isEmpty()) {
        // A printer of the system: only the painter and the printer can say
        // whether the job went through.
        QPainter painter;
        if (!painter.begin(&printer))
            return failure(QCoreApplication::translate("VELK::Print_setup", "the printer \"%1\" could not be opened.")
                               .arg(printer.printerName()));
        paint(painter);
        if (!painter.end() || printer.printerState() == QPrinter::Error)
            return failure(QCoreApplication::translate("VELK::Print_setup", "the printer \"%1\" reported an error.")
                               .arg(printer.printerName()));
        return QString();
    }

    // Looked at without opening it: opening a FIFO for writing waits for a
    // reader, and a device takes whatever it is given.
    const QFileInfo info(target);
    const QString shown = QDir::toNativeSeparators(target);
    if (info.exists() && !info.isFile())
        return failure(QCoreApplication::translate("VELK::Print_setup", "%1 is not a regular file.").arg(shown));
    QTemporaryFile temporary(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX"));
    temporary.setAutoRemove(false);
    if (!temporary.open())
        return failure(QCoreApplication::translate("VELK::Print_setup", "cannot write %1: %2.")
                           .arg(shown, temporary.errorString()));
    const QString partial = temporary.fileName();
    temporary.close();

    const QPrinter::OutputFormat format = printer.outputFormat();
    printer.setOutputFileName(partial);
    if (printer.outputFormat() != format)
        printer.setOutputFormat(format);
    bool done = false;
    QString why;
    {
        QPainter painter;
        if (!painter.begin(&printer)) {
            why = QCoreApplication::translate("VELK::Print_setup", "cannot write %1.").arg(shown);
        } else {
            paint(painter);
            const bool ended = painter.end() && printer.printerState() != QPrinter::Error;
            if (!ended || !output_complete(partial)) {
                QString cause = growth_failure(partial);
                if (cause.isEmpty())
                    cause = QCoreApplication::translate("VELK::Print_setup", "the disk is full or the file too large");
                why = QCoreApplication::translate("VELK::Print_setup", "%1 could not be written in full: %2.")
                          .arg(shown, cause);
            } else
                done = true;
        }
    }
    // The printer keeps the user's choice of file for the next print.
    printer.setOutputFileName(target);
    if (printer.outputFormat() != format)
        printer.setOutputFormat(format);

    if (done) {
        // The permissions a new file would get; an existing file keeps its own.
        const QFile::Permissions permissions =
            info.exists() ? QFile::permissions(target)
                          : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
        QFile::setPermissions(partial, permissions);
        // rename() replaces an existing file in one step.
        if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
            why = QCoreApplication::translate("VELK::Print_setup", "cannot replace %1.").arg(shown);
            done = false;
        }
    }
    if (!done) {
        QFile::remove(partial);
        return failure(why);
    }
    return QString();
}

} // namespace VELK
