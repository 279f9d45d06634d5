/*
 * Reads a file in full under a byte limit and turns the bytes into text or an image. A path goes
 * through the checks in read_help_file first; read_help_image builds on that result, while
 * decode_help_text takes bytes its caller already holds. Nothing is kept between calls: failure
 * travels as an error string beside an empty value, so callers must test ok() before using the
 * value.
 */
#include "help_viewer/help_file.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImageReader>
#include <QLocale>
#include <QStringDecoder>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VELK {

namespace {

QString megabytes(qint64 bytes)
{
    // One decimal only when the size is not a whole number of megabytes: 4194304 gives "4",
    // 1572864 gives "1.5".
    return QLocale().toString(double(bytes) / (1 << 20), 'f', bytes % (1 << 20) ? 1 : 0);
}

QString too_large(qint64 limit)
{
    return QCoreApplication::translate("VELK::Help_file", "larger than %1 MB").arg(megabytes(limit));
}

QString system_error(int error)
{
    // ENOTDIR arises when a middle part of the path is a file, as in a.html/b.html.
    if (error == ENOENT || error == ENOTDIR)
        return QCoreApplication::translate("VELK::Help_file", "no such file");
    if (error == EACCES || error == EPERM)
        return QCoreApplication::translate("VELK::Help_file", "permission denied");
    return QString::fromLocal8Bit(std::strerror(error));
}

// Files that are not regular are named by what they are; none is opened.
QString not_a_file(mode_t mode)
{
    if (S_ISDIR(mode))
        return QCoreApplication::translate("VELK::Help_file", "a folder, not a file");
    return QCoreApplication::translate("VELK::Help_file", "not a regular file");
}

// The program's own resources, compiled in: of known size and never blocking.
Help_file read_resource(const QString& path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QCoreApplication::translate("VELK::Help_file", "no such file")};
    if (file.size() > limit)
        return {{}, too_large(limit)};
    return {file.readAll(), {}};
}

// Closes the descriptor on whichever return leaves read_help_file. It must not be copied, or the
// same descriptor would be closed twice.
struct File_descriptor {
    int fd;
    ~File_descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

Help_file read_help_file(const QString& path, qint64 limit)
{
    if (path.isEmpty())
        return {{}, QCoreApplication::translate("VELK::Help_file", "no such file")};
    if (path.startsWith(QLatin1String(":/")))
        return read_resource(path, limit);

    const QByteArray name = QFile::encodeName(path);
    struct stat named;
    if (::stat(name.constData(), &named) != 0)
        return {{}, system_error(errno)};
    // stat follows symbolic links, so a link to a regular file passes.
    if (!S_ISREG(named.st_mode))
        return {{}, not_a_file(named.st_mode)};
    if (named.st_size > limit)
        return {{}, too_large(limit)};

    // Without blocking, in case the name now stands for a FIFO or a device.
    const File_descriptor file{::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.fd < 0)
        return {{}, system_error(errno)};
    // The name may have been given to another file between stat and open, so the checks are
    // repeated on the descriptor, which can no longer change its file.
    struct stat opened;
    if (::fstat(file.fd, &opened) != 0)
        return {{}, system_error(errno)};
    if (!S_ISREG(opened.st_mode))
        return {{}, not_a_file(opened.st_mode)};
    if (opened.st_size > limit)
        return {{}, too_large(limit)};

    // One byte more than allowed tells a file that grew since it was looked at.
    QByteArray data(qsizetype(std::max<qint64>(opened.st_size, 0)) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    // An unchanged file fills all but the spare byte, and the next read returns 0. A file
    // reporting size 0 starts with a 1-byte buffer that grows to 2, 4, 8 and so on.
    while (got <= limit) {
        // A full buffer must grow before the read: a request for 0 bytes would return 0 and pass
        // for the end of the file. Here got is at most limit, so limit + 1 always leaves room.
        if (got == data.size())
            data.resize(qsizetype(std::min<qint64>(2 * data.size(), limit + 1)));
        const ssize_t n = ::read(file.fd, data.data() + got, size_t(data.size() - got));
        if (n < 0) {
            // A signal interrupted the read before it delivered anything; got is unchanged, so the
            // same read is repeated.
            if (errno == EINTR)
                continue;
            return {{}, system_error(errno)};
        }
        if (n == 0)
            break;
        got += n;
    }
    if (got > limit)
        return {{}, too_large(limit)};
    // Cuts off the uninitialized tail.
    data.truncate(got);
    return {data, {}};
}

Help_text decode_help_text(const QByteArray& bytes)
{
    int line = 1;
    qsizetype line_start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '\n') {
            ++line;
            line_start = i + 1;
        } else if ((c < 0x20 && c != '\t' && c != '\f' && c != '\r') || c == 0x7f) {
            return {{},
                    QCoreApplication::translate("VELK::Help_file", "not a text file (byte %1 at line %2, column %3)")
                        .arg(QStringLiteral("0x%1").arg(c, 2, 16, QLatin1Char('0')))
                        .arg(line)
                        .arg(i - line_start + 1)};
        }
    }
    // Stateless: a sequence cut off at the end is an error, not left pending.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // hasError tells about the decoding just done, so it must come after it.
    if (!utf8.hasError())
        return {text, {}};
    const QStringDecoder found = QStringDecoder::decoderForHtml(bytes);
    // UTF-8 has already failed on these bytes, so a page declaring it goes straight to Latin-1.
    if (found.isValid() && QLatin1String(found.name()) != QLatin1String("UTF-8")) {
        QStringDecoder declared(found.name(), QStringConverter::Flag::Stateless);
        text = declared.decode(bytes);
        if (declared.isValid() && !declared.hasError())
            return {text, {}};
    }
    // Latin-1 has a character for each byte value, so this last resort cannot fail.
    return {QString::fromLatin1(bytes), {}};
}

Help_image read_help_image(const QString& path)
{
    const Help_file file = read_help_file(path);
    if (!file.ok())
        return {{}, file.error};
    QBuffer buffer;
    buffer.setData(file.data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const int side = Help_file_limits::image_side;
    // Asks for the size without decoding the pixels; it is invalid when the format cannot tell.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > side || size.height() > side))
        return {{}, QCoreApplication::translate("VELK::Help_file", "an image larger than %1 by %1 pixels").arg(side)};
    if (!reader.canRead())
        return {{}, QCoreApplication::translate("VELK::Help_file", "not an image")};
    // Formats that cannot tell their size beforehand are held to the same
    // bound by the reader's allocation limit.
    reader.setAllocationLimit(int(qint64(side) * side * 4 >> 20));
    QImage image = reader.read();
    if (image.isNull())
        return {{}, QCoreApplication::translate("VELK::Help_file", "not an image")};
    // The allocation limit, 4096 * 4096 * 4 >> 20 = 64 MB, bounds the area but not the sides: 8192
    // by 16 pixels fits in it and is refused only here.
    if (image.width() > side || image.height() > side)
        return {{}, QCoreApplication::translate("VELK::Help_file", "an image larger than %1 by %1 pixels").arg(side)};
    return {image, {}};
}

} // namespace VELK
