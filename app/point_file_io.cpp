#include "app/point_file_io.h"

#include "app/file_write.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool read_file_bytes(const QString& path, QByteArray& bytes, QString& error)
{
    const QByteArray native = QFile::encodeName(path);
    // Opened without blocking and checked once open: only a regular file has
    // a size known in advance and an end; a device or a FIFO, even one put
    // in the file's place after a look at its name, could block or grow
    // without bound.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno == ENOENT ? QStringLiteral("%1: no such file").arg(path)
                                : QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = QStringLiteral("%1: not a regular file").arg(path);
        return false;
    }
    if (st.st_size > max_point_file_bytes) {
        ::close(fd);
        error = QStringLiteral("%1: too large (%2 bytes; at most %3)").arg(path).arg(qint64(st.st_size)).arg(max_point_file_bytes);
        return false;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    // Read at most one byte more than allowed, in case the file grew.
    QByteArray data = file.read(max_point_file_bytes + 1);
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    if (data.size() > max_point_file_bytes) {
        error = QStringLiteral("%1: too large (more than %2 bytes)").arg(path).arg(max_point_file_bytes);
        return false;
    }
    bytes = std::move(data);
    return true;
}

bool read_stream_bytes(std::FILE* stream, QByteArray& bytes, QString& error)
{
    QByteArray data;
    char buffer[1 << 16];
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, stream);
        if (n > 0) {
            if (data.size() + qint64(n) > max_point_file_bytes) {
                error = QStringLiteral("standard input: too large (more than %1 bytes)").arg(max_point_file_bytes);
                return false;
            }
            data.append(buffer, qsizetype(n));
        }
        if (n < sizeof buffer) {
            if (std::ferror(stream)) {
                error = QStringLiteral("standard input: read error");
                return false;
            }
            break;
        }
    }
    bytes = std::move(data);
    return true;
}

VELK::Point_file_result parse_points(const QByteArray& bytes, std::list<Point>& points,
                                     const VELK::Point_file_progress& progress)
{
    std::list<Point> read;
    const VELK::Point_file_result result =
        VELK::read_points_into(std::string_view(bytes.constData(), std::size_t(bytes.size())),
                               [&read](double x, double y) { read.emplace_back(x, y); }, progress);
    if (result.ok())
        points.splice(points.end(), read);
    return result;
}

std::string point_file_text(const std::list<Point>& points)
{
    return VELK::write_points(points.begin(), points.end(),
                              [](const Point& p) { return VELK::Point_xy{p.x(), p.y()}; });
}

bool save_file_bytes(const QString& path, const std::string& text, QString& error)
{
    return write_file_safely(
        path,
        [&text](QIODevice& out, QString& write_error) {
            if (out.write(text.data(), qint64(text.size())) == qint64(text.size()))
                return true;
            write_error = out.errorString();
            return false;
        },
        error);
}

QString error_lines(const QString& name, const VELK::Point_file_result& result)
{
    QStringList lines;
    for (const VELK::Point_file_error& e : result.errors)
        lines << name + QLatin1Char(':') + QString::fromStdString(VELK::describe(e));
    if (result.error_count > result.errors.size())
        lines << QStringLiteral("%1: %2 errors in all, the first %3 shown")
                     .arg(name)
                     .arg(result.error_count)
                     .arg(result.errors.size());
    if (result.cancelled)
        lines << QStringLiteral("%1: reading was cancelled").arg(name);
    return lines.join(QLatin1Char('\n'));
}
