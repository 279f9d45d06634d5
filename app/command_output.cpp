/*
 * Writes the command line's texts and messages through write_all, which counts a failed flush as a
 * failed write, and turns the errno it leaves into words for the error stream.
 */
#include "app/command_output.h"

#include "app/command_line.h"

#include <QByteArray>

#include <cerrno>
#include <cstring>

bool write_all(std::FILE* stream, const char* bytes, std::size_t size)
{
    // Cleared so that an earlier call's errno is not reported as this write's reason; buffered
    // bytes may fail only at the flush below.
    errno = 0;
    const bool written = std::fwrite(bytes, 1, size, stream) == size;
    const int write_error = errno;
    if (std::fflush(stream) != 0 || !written || std::ferror(stream)) {
        if (errno == 0)
            errno = write_error;
        return false;
    }
    return true;
}

bool print(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    return write_all(stream, bytes.constData(), std::size_t(bytes.size()));
}

QString write_error(std::FILE* out)
{
    // Read before anything else here can change it, so call this right after the failed write; a
    // zero is told as EIO.
    const int code = errno;
    const QString what = out == stdout ? QStringLiteral("standard output") : QStringLiteral("output");
    return what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(code != 0 ? code : EIO));
}

int print_output(const std::string& text, const Command_streams& s)
{
    if (write_all(s.out, text))
        return exit_ok;
    say_error(s, write_error(s.out));
    return exit_bad_data;
}

void say_error(const Command_streams& s, const QString& message)
{
    print(s.err, s.program + QStringLiteral(": ") + message + QLatin1Char('\n'));
}

QString input_name(const QString& file) { return file == QLatin1String("-") ? QStringLiteral("<stdin>") : file; }
