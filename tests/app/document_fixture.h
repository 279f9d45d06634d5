#pragma once
// The fixture of the tests of the document and its files: a folder of the
// test's own, the document's prompts answered without a person (the file
// dialog and the questions answer from lists, what they asked and the errors
// shown are kept), and the store read and set as text.
#include "app_fixture.h"

#include "app/export_dialog.h"
#include "app/point_document.h"
#include "app/point_edit.h"
#include "app/point_extras.h"
#include "app/settings.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>

#include <cmath>
#include <functional>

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

// The excluded points as "x y" lines, bit-exact.
inline QString excluded_text()
{
    QStringList out;
    for (const Excluded_point& e : excluded_points)
        out << QString::number(e.p.x(), 'g', 17) + ' ' + QString::number(e.p.y(), 'g', 17);
    return out.join('|');
}

// The extras of every point, included and excluded, in the data's order,
// as "weight sx sy" ("1 nan nan" for a point without any) and its rxy when
// not 0, each number in its shortest form.
inline QString extras_text()
{
    QStringList out;
    for_each_data_point([&](const Point&, const Point_extra& e, bool) {
        const auto number = [](double v) {
            return std::isnan(v) ? QString("nan") : QString::number(v, 'g', QLocale::FloatingPointShortest);
        };
        out << number(e.weight) + ' ' + number(e.sx) + ' ' + number(e.sy)
                   + (e.rxy != 0 ? ' ' + number(e.rxy) : QString());
    });
    return out.join('|');
}

// A column choice as text: "x=2 y=3 weight=4 delimiter=; decimal=1
// header=0 skip", each field only when given.
inline QString options_text(const VELK::Point_file_options& o)
{
    QStringList out;
    const std::pair<const char*, const VELK::Column_choice*> columns[] = {
        {"x", &o.x}, {"y", &o.y}, {"weight", &o.weight}, {"sx", &o.sx}, {"sy", &o.sy}, {"excluded", &o.excluded}};
    for (const auto& [name, c] : columns) {
        if (c->number != 0)
            out << QString("%1=%2").arg(name).arg(c->number);
        else if (!c->name.empty())
            out << QString("%1='%2'").arg(name, QString::fromStdString(c->name));
    }
    if (o.delimiter != 0)
        out << QString("delimiter=%1").arg(o.delimiter == '\t' ? QString("tab") : QString(QChar(o.delimiter)));
    if (o.decimal_comma >= 0)
        out << QString("decimal=%1").arg(o.decimal_comma);
    if (o.header >= 0)
        out << QString("header=%1").arg(o.header);
    if (o.skip_bad_rows)
        out << "skip";
    return out.join(' ');
}

// Sets the columns of o that answer names ("x=2 y=3 weight=4 skip"), as a
// user would choose them in the import dialog.
inline void choose_in(VELK::Point_file_options& o, const QString& answer)
{
    for (const QString& part : answer.split(' ', Qt::SkipEmptyParts)) {
        if (part == "skip") {
            o.skip_bad_rows = true;
            continue;
        }
        const QString name = part.section('=', 0, 0);
        const std::size_t n = part.section('=', 1).toULongLong();
        VELK::Column_choice* c = name == "x"        ? &o.x
                                 : name == "y"      ? &o.y
                                 : name == "weight" ? &o.weight
                                 : name == "sx"     ? &o.sx
                                 : name == "sy"     ? &o.sy
                                                    : &o.excluded;
        *c = VELK::Column_choice{{}, n};
    }
}

inline void set_store(const QString& text)
{
    Point_list points;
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
    QStringList column_questions;        // for each import dialog: the name shown and the choice offered
    QStringList column_answers;          // what it answers next, in turn: "cancel", or the columns chosen
    QStringList notes;                   // the notes shown, with their full lists

    QString path(const QString& name) const { return dir.filePath(name); }

    // The shared state reset, no file, and the prompts answering from the
    // lists above, which start empty.
    void answer_prompts()
    {
        reset_shared_state();
        point_extras.clear();
        excluded_points.clear();
        point_source.reset();
        reset_settings(); // no column choice remembered
        Point_document::instance().forget_file();
        chosen.clear();
        errors.clear();
        answers.clear();
        questions = 0;
        narrow_answers.clear();
        narrowed.clear();
        folders.clear();
        column_questions.clear();
        column_answers.clear();
        notes.clear();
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
        // Unasked for, the import dialog is cancelled.
        p.choose_columns = [this](QWidget*, const QString& name, const std::string&, VELK::Point_file_options& o) {
            column_questions << name + ": " + options_text(o);
            const QString answer = column_answers.isEmpty() ? QString("cancel") : column_answers.takeFirst();
            if (answer == "cancel")
                return false;
            choose_in(o, answer);
            return true;
        };
        p.show_note = [this](QWidget*, const QString& title, const QString& text, const QString& full) {
            notes << title + ": " + text + "\n--\n" + full;
        };
        set_document_prompts(p);
        // Export Picture answered as today's export: "Same as the window",
        // the file from the file dialog's answer, or cancelled without one.
        set_export_dialog_driver([](Export_dialog& d) {
            d.same_as_window_box()->setChecked(true);
            d.file_field()->clear();
            d.browse_button()->click();
            if (!d.file_field()->text().isEmpty())
                d.ok_button()->click();
        });
    }

    // The toolkit's dialogs again, and no window left over.
    void restore_prompts()
    {
        set_document_prompts({});
        set_export_dialog_driver({});
        qDeleteAll(stray_windows());
    }
};

} // namespace app_test
