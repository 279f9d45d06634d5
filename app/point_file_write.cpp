// The writing of point files that needs none of what the reading keeps:
// texts of points, files written a block at a time, and what a save would
// leave out of a file read.
#include "app/point_file_io.h"

#include "app/file_write.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QStringList>

// Gives a phrase to put in a sentence, such as "the columns a and b and the comment lines"; empty
// when format has neither other fields nor comments.
QString left_out_by_saving(const VELK::Point_file_format& format)
{
    QStringList parts;
    if (format.other_fields) {
        QStringList names;
        bool unnamed = format.header.empty();
        for (std::size_t i = 0; i < format.header.size(); ++i)
            if (i != format.x_column && i != format.y_column && !format.header[i].empty())
                names << QString::fromStdString(format.header[i]);
        // With more fields than header names, the rest can only be told by the general phrase
        // below.
        if (format.fields > format.header.size())
            unnamed = true;
        // Up to six names are given in full. Eight become five and "3 more"; the count is taken
        // before names is assigned, and is at least 2.
        if (names.size() > 6)
            names = names.mid(0, 5) << QCoreApplication::translate("Point_file_io", "%1 more").arg(names.size() - 5);
        if (!names.isEmpty()) {
            // The last entry, which may be the "more" one, is set off by "and"; if none remain,
            // there was a single column.
            const QString last = names.takeLast();
            parts << (names.isEmpty() ? QCoreApplication::translate("Point_file_io", "the column %1").arg(last)
                                      : QCoreApplication::translate("Point_file_io", "the columns %1 and %2")
                                            .arg(names.join(QStringLiteral(", ")), last));
        }
        if (unnamed || parts.isEmpty())
            parts << QCoreApplication::translate("Point_file_io", "the fields besides x and y");
    }
    if (format.comments)
        parts << QCoreApplication::translate("Point_file_io", "the comment lines");
    return parts.join(QCoreApplication::translate("Point_file_io", " and "));
}

std::string point_file_text(const Point_list& points, const VELK::Point_file_layout& layout)
{
    return VELK::write_points(
        points.begin(), points.end(),
        [](const Point& p) {
            return VELK::Point_xy{p.x(), p.y()};
        },
        layout);
}

bool write_in_blocks(const QString& path, const Block_text& write, QString& error)
{
    const std::size_t block = std::size_t(point_file_block_bytes);
    return write_file_safely(
        path,
        [&](QIODevice& out, QString& write_error) {
            std::string text;
            // The text passes the block size with its last piece before it is written out; the
            // spare room lets that happen without a reallocation for pieces up to 1024 bytes.
            text.reserve(block + 1024);
            const auto put = [&] {
                if (out.write(text.data(), qint64(text.size())) != qint64(text.size())) {
                    write_error = out.errorString();
                    return false;
                }
                text.clear();
                return true;
            };
            // Below a block this returns true without touching the device, so false tells write
            // that the device failed.
            const auto put_when_full = [&] { return text.size() < block || put(); };
            // What is still in text goes out last, and only if write succeeded.
            return write(text, put_when_full) && put();
        },
        error);
}

bool save_file_bytes(const QString& path, const std::string& text, QString& error)
{
    return write_file_safely(
        path,
        [&text](QIODevice& out, QString& write_error) {
            // The whole text goes in one call; fewer bytes taken than given is a failure, as is
            // -1.
            if (out.write(text.data(), qint64(text.size())) == qint64(text.size()))
                return true;
            write_error = out.errorString();
            return false;
        },
        error);
}
