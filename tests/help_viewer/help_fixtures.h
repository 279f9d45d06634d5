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

} // namespace help_fixtures
