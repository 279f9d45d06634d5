#include "app/file_write.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString cause(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

QString named(const QString& path, const QString& what) { return QStringLiteral("%1: %2").arg(path, what); }

// The file the name stands for: a link to an existing file is followed, so
// that the link stays and its file is replaced.
QString resolved(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink() && info.exists())
        return info.canonicalFilePath();
    return path;
}

// Opens a new, empty file beside target that no one else has opened,
// named "TARGET.XXXXXX"; -1 with errno set when none could be made.
int open_temporary(const QString& target, QString& temporary)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = target + QLatin1Char('.')
                    + QString::number(QRandomGenerator::global()->generate64() % 2176782336ULL, 36)
                          .rightJustified(6, QLatin1Char('0'));
        const int fd = ::open(QFile::encodeName(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// A file descriptor open for writing, as a device: writes are gathered in
// a buffer and written out with the system's write, a short write retried
// with the rest, and the first failure kept with its errno text. (A file
// device's own flush reports a short write followed by a failure as
// "Unknown error".)
class Descriptor_device : public QIODevice {
public:
    explicit Descriptor_device(int fd_) : fd(fd_) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    ~Descriptor_device() override { flush(); }

    bool failed() const { return !failure.isEmpty(); }
    QString failure_text() const { return failure; }

    // Writes out what is gathered; false after any failure.
    bool flush()
    {
        qsizetype done = 0;
        while (!failed() && done < buffer.size()) {
            const ssize_t n = ::write(fd, buffer.constData() + done, std::size_t(buffer.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                fail(n < 0 ? errno : EIO);
            else
                done += qsizetype(n);
        }
        buffer.clear();
        return !failed();
    }

    bool isSequential() const override { return false; }

    bool seek(qint64 pos) override
    {
        if (!flush() || !QIODevice::seek(pos))
            return false;
        if (::lseek(fd, off_t(pos), SEEK_SET) < 0) {
            fail(errno);
            return false;
        }
        return true;
    }

    qint64 size() const override
    {
        struct stat st;
        const qint64 on_disk = ::fstat(fd, &st) == 0 ? qint64(st.st_size) : 0;
        return std::max(on_disk, pos() + qint64(buffer.size()));
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }

    qint64 writeData(const char* data, qint64 length) override
    {
        if (failed())
            return -1;
        buffer.append(data, qsizetype(length));
        if (buffer.size() >= buffer_bytes && !flush())
            return -1;
        return length;
    }

private:
    void fail(int code)
    {
        failure = cause(code);
        setErrorString(failure);
    }

    static constexpr qsizetype buffer_bytes = qsizetype(1) << 16;
    int fd;
    QByteArray buffer;
    QString failure;
};

} // namespace

bool check_write_target(const QString& path, QString& error)
{
    if (path.isEmpty()) {
        error = QCoreApplication::translate("File_write", "no file name given");
        return false;
    }
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        // A file still to be made; a missing folder or a folder without
        // permission shows when the temporary file is made beside it.
        if (errno == ENOENT)
            return true;
        error = named(path, cause(errno));
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = named(path, QCoreApplication::translate("File_write", "not a regular file"));
        return false;
    }
    // A file its owner made read-only stays as it is, though its folder
    // would let the new file be renamed over it. Asked for the effective
    // user, the one who would write.
    if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) != 0) {
        error = named(path, cause(errno));
        return false;
    }
    return true;
}

bool write_file_safely(const QString& path, const std::function<bool(QIODevice& out, QString& error)>& write,
                       QString& error)
{
    if (!check_write_target(path, error))
        return false;
    const QString target = resolved(path);
    const QByteArray native_target = QFile::encodeName(target);

    QString temporary;
    const int fd = open_temporary(target, temporary);
    if (fd < 0) {
        error = named(path, cause(errno));
        return false;
    }
    const QByteArray native_temporary = QFile::encodeName(temporary);
    // Everything below that fails removes the temporary file and reports
    // the first cause seen.
    const auto fail = [&](const QString& why) {
        ::unlink(native_temporary.constData());
        error = named(path, why);
        return false;
    };

    struct stat old;
    if (::stat(native_target.constData(), &old) == 0 && ::fchmod(fd, old.st_mode & 07777) != 0) {
        const int code = errno;
        ::close(fd);
        return fail(cause(code));
    }

    QString write_error;
    bool written;
    QString device_error;
    {
        Descriptor_device out(fd);
        written = write(out, write_error);
        // The gathered rest goes out now, so that its failure is seen here;
        // the system's cause comes before the writer's own words for it.
        if (!out.flush())
            device_error = out.failure_text();
    }
    if (!device_error.isEmpty()) {
        ::close(fd);
        return fail(device_error);
    }
    if (!written) {
        ::close(fd);
        return fail(write_error.isEmpty() ? QCoreApplication::translate("File_write", "could not be written")
                                          : write_error);
    }
    // On disk before the name points to it: a crash after the rename must
    // not leave an empty file where the old one was.
    if (::fsync(fd) != 0) {
        const int code = errno;
        ::close(fd);
        return fail(cause(code));
    }
    if (::close(fd) != 0)
        return fail(cause(errno));
    // The target may have been replaced by a FIFO or a folder meanwhile.
    QString changed;
    if (!check_write_target(target, changed))
        return fail(QCoreApplication::translate("File_write", "not a regular file"));
    if (::rename(native_temporary.constData(), native_target.constData()) != 0)
        return fail(cause(errno));
    return true;
}
