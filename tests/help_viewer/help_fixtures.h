#pragma once
// Small helpers shared by the help window's tests: fixture documents written
// into a temporary directory, and finding a link's place on the screen.
#include <QDir>
#include <QFile>
#include <QPoint>
#include <QString>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace help_fixtures {

inline bool write_file(const QString& dir, const QString& name, const QString& text)
{
    const QString path = QDir(dir).filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(text.toUtf8()) == text.toUtf8().size();
}

// The middle of the first link to href, in viewport coordinates; (-1, -1)
// when the shown document has no such link.
inline QPoint link_position(QTextBrowser* browser, const QString& href)
{
    QTextDocument* doc = browser->document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().anchorHref() != href)
                continue;
            QTextCursor left(doc);
            left.setPosition(fragment.position());
            QTextCursor right(doc);
            right.setPosition(fragment.position() + fragment.length());
            const QRect a = browser->cursorRect(left);
            const QRect b = browser->cursorRect(right);
            return QPoint((a.center().x() + b.center().x()) / 2, a.center().y());
        }
    return QPoint(-1, -1);
}

// Tables nested depth deep, one cell each.
inline QString nested_tables(int depth)
{
    return QString("<table><tr><td>").repeated(depth) + "core" + QString("</td></tr></table>").repeated(depth);
}

inline QString wide_table(int rows, int columns)
{
    return "<table>" + ("<tr>" + QString("<td>1</td>").repeated(columns) + "</tr>").repeated(rows) + "</table>";
}

// A file of the given size that takes no room on the disc.
inline bool make_sparse(const QString& path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.resize(size);
}

inline bool make_fifo(const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }

// A listening Unix socket; the descriptor stays open until the test ends.
inline bool make_socket(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::copy(name.begin(), name.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    return fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 1) == 0;
}

// What the help window must refuse to show, made in dir: each with the
// reason that follows "Cannot open PATH: " in its message.
struct Bad_input {
    QString name;
    QString path;
    QString why;
};

inline std::vector<Bad_input> make_bad_inputs(const QString& dir)
{
    const QDir d(dir);
    std::vector<Bad_input> bad = {
        {"/dev/zero", "/dev/zero", "not a regular file"},
        {"/dev/urandom", "/dev/urandom", "not a regular file"},
        {"/dev/null", "/dev/null", "not a regular file"},
        {"FIFO", d.filePath("fifo.html"), "not a regular file"},
        {"socket", d.filePath("socket.html"), "not a regular file"},
        {"folder", d.filePath("folder.html"), "a folder, not a file"},
        {"link to /dev/zero", d.filePath("zero.html"), "not a regular file"},
        {"missing", d.filePath("missing.html"), "no such file"},
        {"oversized", d.filePath("huge.html"), "larger than 4 MB"},
        {"binary", d.filePath("binary.html"), "not a text file (byte 0x00 at line 1, column 5)"},
        {"nested tables", d.filePath("nested.html"),
         "tables, lists and blocks nested more than 8 deep (line 1, column 121)"},
        {"300 by 300 table", d.filePath("table.html"), "too much to lay out at once"},
        {"long word", d.filePath("word.html"), "a word or line longer than 10000 characters (line 1, column 4)"},
    };
    bool made = make_fifo(d.filePath("fifo.html")) && make_socket(d.filePath("socket.html")) && d.mkpath("folder.html")
                && QFile::link("/dev/zero", d.filePath("zero.html")) && make_sparse(d.filePath("huge.html"), 20 << 20)
                && write_file(dir, "nested.html", nested_tables(9))
                && write_file(dir, "table.html", wide_table(300, 300))
                && write_file(dir, "word.html", "<p>" + QString(1 << 20, 'w') + "</p>");
    QFile binary(d.filePath("binary.html"));
    made = made && binary.open(QIODevice::WriteOnly) && binary.write(QByteArray("\x89PNG\0\0\0\rIHDR", 12)) == 12;
    if (!made)
        bad.clear();
    return bad;
}

} // namespace help_fixtures
