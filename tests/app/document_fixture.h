#pragma once
// The fixture of the tests of the document and its files: a folder of the
// test's own, the document's prompts answered without a person (the file
// dialog and the questions answer from lists, what they asked and the errors
// shown are kept), and the store read and set as text.
#include "app_fixture.h"

#include "app/point_document.h"
#include "app/point_edit.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace app_test {

inline QByteArray read_all(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

inline bool write_all(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The store as "x y" lines, bit-exact.
inline QString store_text()
{
    QStringList out;
    for (const Point& p : point_store)
        out << QString::number(p.x(), 'g', 17) + ' ' + QString::number(p.y(), 'g', 17);
    return out.join('|');
}

inline void set_store(const QString& text)
{
    std::list<Point> points;
    for (const QString& p : text.split('|', Qt::SkipEmptyParts))
        points.emplace_back(p.section(' ', 0, 0).toDouble(), p.section(' ', 1, 1).toDouble());
    point_edit::replace_points(std::move(points), QStringLiteral("test"));
}

// A test class derives from it (after QObject) and calls answer_prompts()
// in its init() and restore_prompts() in its cleanup().
class Document_fixture {
protected:
    QTemporaryDir dir;
    QStringList chosen;            // what the file dialog answers next, in turn
    QStringList errors;            // the error messages shown
    QList<Discard_answer> answers; // what the question answers next
    int questions = 0;
    QList<Narrow_answer> narrow_answers; // what the question before a narrowing save answers next
    QStringList narrowed;                // the file and what it would lose, for each such question
    QStringList folders;                 // the folder each file dialog started in

    QString path(const QString& name) const { return dir.filePath(name); }

    // The shared state reset, no file, and the prompts answering from the
    // lists above, which start empty.
    void answer_prompts()
    {
        reset_shared_state();
        Point_document::instance().forget_file();
        chosen.clear();
        errors.clear();
        answers.clear();
        questions = 0;
        narrow_answers.clear();
        narrowed.clear();
        folders.clear();
        Document_prompts p;
        p.choose_file_in = [this](QWidget*, const QString&, const QString&, bool, const QString& folder) {
            folders << folder;
            return chosen.isEmpty() ? QString() : chosen.takeFirst();
        };
        p.ask_narrow = [this](QWidget*, const QString& file, const QString& left_out) {
            narrowed << QFileInfo(file).fileName() + ": " + left_out;
            return narrow_answers.isEmpty() ? Narrow_answer::cancel : narrow_answers.takeFirst();
        };
        p.show_error = [this](QWidget*, const QString& title, const QString& text) { errors << title + ": " + text; };
        p.ask_discard = [this](QWidget*) {
            ++questions;
            return answers.isEmpty() ? Discard_answer::cancel : answers.takeFirst();
        };
        set_document_prompts(p);
    }

    // The toolkit's dialogs again, and no window left over.
    void restore_prompts()
    {
        set_document_prompts({});
        qDeleteAll(stray_windows());
    }
};

} // namespace app_test
