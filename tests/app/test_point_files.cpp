// Point files in the program: opening, adding, pasting and dropping, each one
// step to undo and all or nothing; saving, a failed save leaving the old file
// as it was; the question before changed points are lost; the progress
// dialog's cancel; the exported pictures. The dialogs answer through the
// document's prompts, without a person.
#include "app_fixture.h"
#include "velk_test.h"

#include "app/point_document.h"
#include "app/point_edit.h"
#include "app/point_file_io.h"
#include "app/settings.h"

#include <QClipboard>
#include <QDir>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QProgressDialog>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QUrl>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace app_test;

namespace {

// The marker for a file that can't be opened keeps it apart from an empty one, so a missing file
// never compares equal to expected empty contents.
QByteArray read_all(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// True only if every byte was taken. The file is closed when f goes out of scope, so the contents
// are there for the program once this returns.
bool write_all(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The store as "x y" lines, bit-exact.
QString store_text()
{
    // Seventeen significant digits tell any two different doubles apart. With the default six, a
    // small rounding error in a saved file would go unseen.
    QStringList out;
    for (const Point& p : point_store)
        out << QString::number(p.x(), 'g', 17) + ' ' + QString::number(p.y(), 'g', 17);
    return out.join('|');
}

// Takes the form store_text() gives, so "5 6|1 2" becomes the points (5,6) and (1,2). It goes
// through replace_points() and so leaves a step on the undo stack, which tests that count steps
// must allow for.
void set_store(const QString& text)
{
    std::list<Point> points;
    for (const QString& p : text.split('|', Qt::SkipEmptyParts))
        points.emplace_back(p.section(' ', 0, 0).toDouble(), p.section(' ', 1, 1).toDouble());
    point_edit::replace_points(std::move(points), QStringLiteral("test"));
}

// Asks for both colours, more than 10 blue and more than 50 red pixels, so a picture with only one
// of them fails.
bool shows_blue_and_red(const QImage& img) { return count_pixels(img, is_blue) > 10 && count_pixels(img, is_red) > 50; }

// Turns the PDF into pdfpage.png next to it with pdftoppm and loads that. At 72 dpi the picture
// has one pixel per PDF point. The result is null if the tool is missing, takes over a minute or
// reports an error.
QImage render_pdf(const QString& pdf)
{
    const QString prefix = QFileInfo(pdf).absolutePath() + "/pdfpage";
    QProcess tool;
    tool.start("pdftoppm", {"-png", "-r", "72", "-singlefile", pdf, prefix});
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        return {};
    return QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
}

} // namespace

// The tests drive real windows, while init() replaces the dialogs by functions that take answers
// from the lists below and record what was asked. So an answer must be queued before the menu
// entry is triggered, and the records are read afterwards. The folder, the point store, the undo
// stack and the prompts outlive a single test, and init() and cleanup() reset what the next one
// depends on.
class Test_point_files : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // An empty list makes the next file dialog count as cancelled.
    QStringList chosen;            // what the file dialog answers next, in turn
    QStringList errors;            // the error messages shown
    QList<Discard_answer> answers; // what the question answers next
    int questions = 0;
    QList<Narrow_answer> narrow_answers; // what the question before a narrowing save answers next
    QStringList narrowed;                // the file and what it would lose, for each such question
    QStringList folders;                 // the folder each file dialog started in

    // The folder lives as long as the test object, so files written by one test or row are still
    // there for the next.
    QString path(const QString& name) const { return dir.filePath(name); }

private slots:
    void init()
    {
        reset_shared_state();
        // Without this, Save would write to the file of the test before instead of asking for a
        // name.
        Point_document::instance().forget_file();
        chosen.clear();
        errors.clear();
        answers.clear();
        questions = 0;
        narrow_answers.clear();
        narrowed.clear();
        folders.clear();
        Document_prompts p;
        // Notes the start folder even when the dialog is then cancelled, which lets a test look at
        // the folders without choosing a file.
        p.choose_file_in = [this](QWidget*, const QString&, const QString&, bool, const QString& folder) {
            folders << folder;
            return chosen.isEmpty() ? QString() : chosen.takeFirst();
        };
        // A question no test prepared for is answered with cancel, so nothing is overwritten by
        // surprise, and the entry in narrowed still shows that it was asked.
        p.ask_narrow = [this](QWidget*, const QString& file, const QString& left_out) {
            narrowed << QFileInfo(file).fileName() + ": " + left_out;
            return narrow_answers.isEmpty() ? Narrow_answer::cancel : narrow_answers.takeFirst();
        };
        p.show_error = [this](QWidget*, const QString& title, const QString& text) { errors << title + ": " + text; };
        // Counts each call, as asking twice would be an error even if both answers were right.
        p.ask_discard = [this](QWidget*) {
            ++questions;
            return answers.isEmpty() ? Discard_answer::cancel : answers.takeFirst();
        };
        // The functions refer to this test object, and the prompts apply to every window of the
        // program.
        set_document_prompts(p);
    }

    void cleanup()
    {
        // Takes out the functions that point into this object before the windows left over are
        // deleted.
        set_document_prompts({});
        qDeleteAll(stray_windows());
    }

    void open_replaces_fits_the_view_and_undoes()
    {
        MyWindow w(500, 500);
        show_as_first_window(w);
        show_and_settle(w);
        set_store("0 0|1 1");
        point_undo_stack().setClean();
        // Points far from the first view: x from 100 to 140, y from -30 to -10. The view can only
        // show them if the open fits it.
        QVERIFY(write_all(path("far.csv"), "x,y\n100,-20\n140,-10\n120,-30\n"));
        const int views = history_size(w);

        chosen << path("far.csv");
        choose(w, "&File", "&Open Points...");
        QCOMPARE(errors, QStringList());
        QCOMPARE(store_text(), QString("100 -20|140 -10|120 -30"));
        QCOMPARE(point_undo_stack().undoText(), QString("Open Points"));
        // Exactly one new view, so a single step back leads to the view before the open.
        QCOMPARE(history_size(w), views + 1);
        // Every point inside the view, the box filling most of it.
        VELK::Qt_widget* c = w.get_canvas();
        QVERIFY(c->x_min() < 100 && c->x_max() > 140 && c->y_min() < -30 && c->y_max() > -10);
        // The box is 40 wide and 20 high, so the view must be narrower than 52 or lower than 26.
        // One of the two is enough: at one scale for both axes, such a box can't fill a square
        // view both ways.
        QVERIFY(c->x_max() - c->x_min() < 1.3 * 40 || c->y_max() - c->y_min() < 1.3 * 20);
        // Qt shows the modified mark in place of "[*]", and windowTitle() returns the text with
        // the placeholder still in it.
        QCOMPARE(w.windowTitle(), QString("far.csv[*] - Principal Component Analysis"));
        QVERIFY(!w.isWindowModified());

        point_undo_stack().undo();
        QCOMPARE(store_text(), QString("0 0|1 1"));
        // The points from before the open belong to no file and count as unsaved, although the
        // stack was marked clean at them.
        QVERIFY(w.isWindowModified());
        point_undo_stack().redo();
        QVERIFY(!w.isWindowModified());
    }

    // The file and its saved state are part of what Open, Add, Paste and
    // New change: after every undo and redo the title names the file whose
    // points are shown, the mark says whether they differ from it, and Save
    // writes to it. Each row is a sequence of "what|title" pairs: after
    // "what", the title names that file ("-" for none) and "*" marks
    // unsaved points. Files that are not saved keep their bytes.
    void undo_and_redo_keep_the_file_data()
    {
        QTest::addColumn<QStringList>("sequence");
        QTest::newRow("open, open, undo, save") << QStringList{"open a|a", "open b|b", "undo|a", "save|a"};
        QTest::newRow("open, open, undo, redo, save")
            << QStringList{"open a|a", "open b|b", "undo|a", "redo|b", "click|b*", "save|b"};
        // The undo after the save shows "a*": the file now holds the clicked point, and the points
        // shown no longer do.
        QTest::newRow("save, undo, redo") << QStringList{"open a|a", "click|a*", "save|a", "undo|a*", "redo|a"};
        // Adding from b leaves a as the document's file, so only the mark changes. The next row
        // expects the same of pasting.
        QTest::newRow("open, add, undo") << QStringList{"open a|a", "add b|a*", "undo|a", "redo|a*"};
        QTest::newRow("open, paste, undo") << QStringList{"open a|a", "paste b|a*", "undo|a"};
        QTest::newRow("new, undo, redo") << QStringList{"open a|a", "click|a*", "new|-", "undo|a*", "redo|-"};
        // The redo leads to c, not to b: the new name given by the save belongs to the points of
        // the second open from then on.
        QTest::newRow("saved under a new name, the open undone")
            << QStringList{"open a|a", "open b|b", "save as c|c", "undo|a", "redo|c", "undo|a", "save|a"};
        // The name given by a save also reaches points that began without a file. Undoing the open
        // of a brings back c, unmarked.
        QTest::newRow("untitled points saved, then opened over")
            << QStringList{"click|-*", "save as c|c", "open a|a", "undo|c", "click|c*", "undo|c"};
        // The click replaces the undone open of b. After the save, the first undo takes the click
        // away and differs from the file, and the second goes back to before the first open, where
        // there is no file.
        QTest::newRow("saved while the open is undone")
            << QStringList{"open a|a", "open b|b", "undo|a", "click|a*", "save|a", "undo|a*", "undo|-"};
    }

    void undo_and_redo_keep_the_file()
    {
        QFETCH(QStringList, sequence);
        MyWindow w(500, 500);
        show_as_first_window(w);
        show_and_settle(w);
        // The same contents serve as files to open and add and as the text to paste, looked up by
        // the letter in the sequence.
        const QMap<QString, QByteArray> files = {{"a", "x,y\n0,0\n1,1\n2,2\n"}, {"b", "x,y\n5,0\n6,-1\n7,-2\n"}};
        for (auto f = files.begin(); f != files.end(); ++f)
            QVERIFY(write_all(path(f.key() + ".csv"), f.value()));
        // The files the sequence writes to. The others must have their first bytes at the end.
        QSet<QString> saved;
        for (const QString& item : sequence) {
            // For "open b|b" this gives the action "open b", the title "b" and the name "b". For
            // actions of one word the name is the action itself and stays unused.
            const QString what = item.section('|', 0, 0), title = item.section('|', 1, 1);
            const QString name = what.section(' ', -1);
            if (what.startsWith("open ")) {
                chosen << path(name + ".csv");
                choose(w, "&File", "&Open Points...");
            } else if (what.startsWith("add ")) {
                chosen << path(name + ".csv");
                choose(w, "&File", "A&dd Points from File...");
            } else if (what.startsWith("paste ")) {
                QGuiApplication::clipboard()->setText(QString::fromLatin1(files[name]));
                choose(w, "&Edit", "&Paste Points");
            } else if (what == "click") {
                // Goes to point_edit directly, so that the point has known coordinates.
                point_edit::add_point(Point(-1, 3));
            } else if (what == "new") {
                choose(w, "&File", "&New");
            } else if (what == "undo" || what == "redo") {
                // Undo and Redo are found by their places in the Edit menu, first and second,
                // since their texts change with the step.
                QAction* entry = menu(w, "&Edit")->actions().value(what == "undo" ? 0 : 1);
                QVERIFY2(entry->isEnabled(), qPrintable(item));
                entry->trigger();
            } else if (what == "save") {
                choose(w, "&File", "&Save Points");
                // A plain save goes to the file named in the title, which carries no mark after a
                // save.
                saved << title;
            } else if (what.startsWith("save as ")) {
                chosen << path(name + ".csv");
                choose(w, "&File", "Save Points &As...");
                saved << name;
            } else {
                // A misspelt action fails the row, where it would otherwise be passed over.
                QFAIL(qPrintable("no action " + what));
            }
            QCOMPARE(errors, QStringList());
            // A name left in the list means that the entry never asked for a file.
            QVERIFY2(chosen.isEmpty(), qPrintable(item + ": a file dialog was not answered or not asked"));
            // Cuts off the mark: "a*" gives "a", and "-*" gives "-" for points without a file.
            const QString file = title.section('*', 0, 0);
            const QString expected = file == "-" ? QString("Principal Component Analysis[*]")
                                                 : file + ".csv[*] - Principal Component Analysis";
            QCOMPARE(w.windowTitle(), expected);
            QVERIFY2(w.isWindowModified() == title.endsWith('*'), qPrintable(item));
            QCOMPARE(Point_document::instance().modified(), title.endsWith('*'));
            if (what.startsWith("save")) {
                // What was saved is what is shown.
                const QString shown = store_text();
                // Adds the saved file to the points shown. If it holds the very same points, the
                // store is now the old text twice over, which checks the file without replacing
                // the document.
                QVERIFY(w.open_files({path(file + ".csv")}, true));
                QCOMPARE(store_text(), shown + '|' + shown);
                // Takes the addition back so that the sequence goes on as before. The addition has
                // dropped any steps that could be redone, so a row can't redo an earlier undo
                // right after a save.
                point_undo_stack().undo();
                QCOMPARE(w.windowTitle(), expected);
                QVERIFY(!w.isWindowModified());
            }
        }
        for (auto f = files.begin(); f != files.end(); ++f)
            if (!saved.contains(f.key()))
                QCOMPARE(read_all(path(f.key() + ".csv")), f.value());
    }

    void add_paste_and_drop_data()
    {
        // In the rows that add, the point (5,6) stays in front of the new ones. In the row that
        // opens, it is gone.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("step");
        QTest::newRow("add from file") << "add"
                                       << "5 6|1 2|3.5 4"
                                       << "Add Points from File";
        QTest::newRow("paste") << "paste"
                               << "5 6|1 2|3.5 4"
                               << "Paste Points";
        QTest::newRow("drop opens") << "drop"
                                    << "1 2|3.5 4"
                                    << "Open Points";
        QTest::newRow("drop with Shift adds") << "shift drop"
                                              << "5 6|1 2|3.5 4"
                                              << "Add Points from File";
    }

    void add_paste_and_drop()
    {
        QFETCH(QString, how);
        QFETCH(QString, expected);
        QFETCH(QString, step);
        MyWindow w(500, 500);
        show_and_settle(w);
        set_store("5 6");
        // Semicolons, CRLF and a decimal comma: the line "3,5;4" is the point (3.5,4), not three
        // fields.
        const QByteArray text = "x;y\r\n1;2\r\n3,5;4\r\n";
        QVERIFY(write_all(path("two.csv"), text));
        const int views = history_size(w);

        if (how == "add") {
            chosen << path("two.csv");
            choose(w, "&File", "A&dd Points from File...");
        } else if (how == "paste") {
            QGuiApplication::clipboard()->setText(QString::fromLatin1(text));
            choose(w, "&Edit", "&Paste Points");
        } else {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(path("two.csv"))});
            // Both events carry the modifier. Shift turns the drop from an open into an addition.
            const Qt::KeyboardModifiers mods = how == "shift drop" ? Qt::ShiftModifier : Qt::NoModifier;
            QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::NoButton, mods);
            QApplication::sendEvent(&w, &enter);
            QVERIFY(enter.isAccepted());
            // The events only point to the mime data, which works because sendEvent() returns
            // after they have been handled.
            QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::NoButton, mods);
            QApplication::sendEvent(&w, &drop);
        }
        QCOMPARE(errors, QStringList());
        QCOMPARE(store_text(), expected);
        QCOMPARE(point_undo_stack().undoText(), step);
        // The view shows every point, the ones far out of the first view
        // too, as one new view of the history.
        QCOMPARE(history_size(w), views + 1);
        VELK::Qt_widget* c = w.get_canvas();
        // The bounds are strict, so a point on the very edge of the view fails.
        for (const Point& p : point_store)
            QVERIFY(c->x_min() < p.x() && p.x() < c->x_max() && c->y_min() < p.y() && p.y() < c->y_max());
        // One undo must take back all points of the file or the text together.
        point_undo_stack().undo();
        QCOMPARE(store_text(), QString("5 6"));
    }

    void bad_input_changes_nothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        // The place is line and column: in "5,y" on the third line, the y stands in column 3.
        QTest::newRow("open") << "open"
                              << "bad.csv:3:3: not a number: 'y'";
        QTest::newRow("paste") << "paste"
                               << "clipboard:3:3: not a number: 'y'";
        QTest::newRow("a folder") << "folder"
                                  << "not a regular file";
        QTest::newRow("a drop of two, one bad") << "drop"
                                                << "bad.csv:3:3: not a number: 'y'";
    }

    void bad_input_changes_nothing()
    {
        QFETCH(QString, how);
        QFETCH(QString, message);
        MyWindow w(500, 500);
        show_and_settle(w);
        set_store("5 6");
        // Counted after set_store(), whose own step is therefore included.
        const int steps = point_undo_stack().count();
        const int views = history_size(w);
        const QByteArray text = "1,2\n3,4\n5,y\n";
        QVERIFY(write_all(path("bad.csv"), text));
        QVERIFY(write_all(path("good.csv"), "7,8\n"));

        if (how == "open") {
            chosen << path("bad.csv");
            choose(w, "&File", "&Open Points...");
        } else if (how == "paste") {
            QGuiApplication::clipboard()->setText(QString::fromLatin1(text));
            choose(w, "&Edit", "&Paste Points");
        } else if (how == "folder") {
            QVERIFY(w.open_files({dir.path()}, false) == false);
        } else {
            QMimeData data;
            // The good file comes first, so its points have already been read when the second
            // fails. They must not reach the store.
            data.setUrls({QUrl::fromLocalFile(path("good.csv")), QUrl::fromLocalFile(path("bad.csv"))});
            QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&w, &enter);
            QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&w, &drop);
        }
        // One message for the whole action, also for the drop of two files.
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(message), qPrintable(errors.first()));
        QCOMPARE(store_text(), QString("5 6"));
        QCOMPARE(point_undo_stack().count(), steps);
        QCOMPARE(history_size(w), views);
    }

    void save_writes_the_writers_bytes()
    {
        MyWindow w(500, 500);
        show_as_first_window(w);
        show_and_settle(w);
        // Values at the edges of a double: a negative zero, a number below the normal range and
        // the largest finite one. The file must show them in a short form that reads back exactly.
        set_store("0.1 -0|1e-310 1.7976931348623157e+308|-3 2.5");
        const QString file = path("saved.csv");

        chosen << file;
        choose(w, "&File", "&Save Points"); // no file yet: asks for one
        QCOMPARE(errors, QStringList());
        const QByteArray expected = "x,y\n0.1,-0\n1e-310,1.7976931348623157e+308\n-3,2.5\n";
        QCOMPARE(read_all(file), expected);
        QVERIFY(!w.isWindowModified());
        QCOMPARE(w.windowTitle(), QString("saved.csv[*] - Principal Component Analysis"));

        // Save again goes to the same file without asking; open reads the
        // very same points back.
        point_edit::add_point(Point(4, 4));
        QVERIFY(w.isWindowModified());
        choose(w, "&File", "&Save Points");
        QVERIFY(chosen.isEmpty());
        const QString before = store_text();
        // Had Save asked for a name, the empty list would have cancelled it, and reading the file
        // back would miss the point (4,4).
        QVERIFY(w.open_files({file}, false));
        QCOMPARE(store_text(), before);

        // Copy Points puts the same text on the clipboard.
        choose(w, "&Edit", "&Copy Points");
        QCOMPARE(QGuiApplication::clipboard()->text().toLatin1(), read_all(file));
    }

    void save_keeps_the_files_form_data()
    {
        QTest::addColumn<QByteArray>("opened");   // empty: no file opened
        QTest::addColumn<QString>("save_as");     // empty: Save
        QTest::addColumn<int>("answer");          // to the question, if asked
        QTest::addColumn<QString>("asked");       // empty: not asked
        QTest::addColumn<QByteArray>("written");  // in the file saved to
        QTest::addColumn<QByteArray>("original"); // in the opened file afterwards
        // The answers travel as int, which needs no registration as a test data type, and are cast
        // back in the test.
        const int save = int(Narrow_answer::save), save_as = int(Narrow_answer::save_as),
                  cancel = int(Narrow_answer::cancel);
        // Three columns besides x and y. The program can't give a new point values for them, so
        // saving over this file has to ask first.
        const QByteArray export_ = "id,Name,x,y,weight\r\n1,a,1,2,0.5\r\n";
        const QString export_loses = "opened.csv: the columns id, Name and weight";
        QTest::newRow("other columns, cancelled") << export_ << "" << cancel << export_loses << export_ << export_;
        // CRLF survives even when columns are dropped. The empty last field skips the check of the
        // opened file, as it is the one saved to.
        QTest::newRow("other columns, saved anyway")
            << export_ << "" << save << export_loses << QByteArray("x,y\r\n1,2\r\n3,4.5\r\n") << QByteArray();
        QTest::newRow("other columns, saved elsewhere")
            << export_ << "" << save_as << export_loses << QByteArray("x,y\r\n1,2\r\n3,4.5\r\n") << export_;
        QTest::newRow("comments") << QByteArray("# from the lab\nx,y\n1,2\n") << "" << save
                                  << "opened.csv: the comment lines" << QByteArray("x,y\n1,2\n3,4.5\n") << QByteArray();
        // No question is expected here and cancel is only a filler. Should one come up after all,
        // the list of questions no longer matches and the row fails.
        QTest::newRow("semicolons, decimal commas")
            << QByteArray("x;y\n1,5;2\n") << "" << cancel << "" << QByteArray("x;y\n1,5;2\n3;4,5\n") << QByteArray();
        QTest::newRow("names of their own") << QByteArray("time,temperature\n1,2\n") << "" << cancel << ""
                                            << QByteArray("time,temperature\n1,2\n3,4.5\n") << QByteArray();
        // The header puts y first, so "2;1" is x = 1, y = 2, and the added point (3,4.5) is
        // written as "4.5;3". The decimal point stays, as nothing in the file uses a decimal
        // comma.
        QTest::newRow("CRLF, y first, no other columns")
            << QByteArray("\"Y\";\"X\"\r\n2;1\r\n") << "" << cancel << ""
            << QByteArray("\"Y\";\"X\"\r\n2;1\r\n4.5;3\r\n") << QByteArray();
        QTest::newRow("no header") << QByteArray("1 2\n") << "" << cancel << "" << QByteArray("1 2\n3 4.5\n")
                                   << QByteArray();
        // The suffix decides on tabs, whatever the opened file used. That file itself is left
        // alone.
        QTest::newRow("as .tsv") << QByteArray("x,y\n1,2\n") << "s.tsv" << cancel << ""
                                 << QByteArray("x\ty\n1\t2\n3\t4.5\n") << QByteArray("x,y\n1,2\n");
        // Only the separator changes with the suffix. Decimal commas and CRLF carry over.
        QTest::newRow("as .tsv, decimal commas") << QByteArray("a;b\r\n1,5;2\r\n") << "s.tsv" << cancel << ""
                                                 << QByteArray("a\tb\r\n1,5\t2\r\n3\t4,5\r\n") << QByteArray();
        QTest::newRow("as .csv from tabs")
            << QByteArray("x\ty\n1\t2\n") << "s.csv" << cancel << "" << QByteArray("x,y\n1,2\n3,4.5\n") << QByteArray();
        // A comma can't separate fields that contain decimal commas, so the semicolon stays
        // although the suffix would suggest a comma.
        QTest::newRow("as .csv keeps semicolons") << QByteArray("x;y\n1,5;2\n") << "s.csv" << cancel << ""
                                                  << QByteArray("x;y\n1,5;2\n3;4,5\n") << QByteArray();
        // Dropping the columns needs no question here, since the opened file keeps them.
        QTest::newRow("as another name keeps what it can")
            << export_ << "s.txt" << cancel << "" << QByteArray("x,y\r\n1,2\r\n3,4.5\r\n") << export_;
        QTest::newRow("no file, as .tsv")
            << QByteArray() << "s.tsv" << cancel << "" << QByteArray("x\ty\n3\t4.5\n") << QByteArray();
    }

    // Save gives a file back in the form it was read in, and asks before it
    // would leave out what a file holds besides the points.
    void save_keeps_the_files_form()
    {
        QFETCH(QByteArray, opened);
        QFETCH(QString, save_as);
        QFETCH(int, answer);
        QFETCH(QString, asked);
        QFETCH(QByteArray, written);
        QFETCH(QByteArray, original);
        MyWindow w(500, 500);
        show_and_settle(w);
        const QString file = path("opened.csv");
        // The folder is shared by the rows, so a file from the row before could pass for one
        // written now.
        QFile::remove(file);
        QFile::remove(path("s.tsv"));
        if (!opened.isEmpty()) {
            QVERIFY(write_all(file, opened));
            QVERIFY(w.open_files({file}, false));
        }
        // Every row adds this point, so the bytes after a real save always differ from those
        // opened.
        point_edit::add_point(Point(3, 4.5));
        narrow_answers << Narrow_answer(answer);
        const QString elsewhere = path("elsewhere.csv");
        QFile::remove(elsewhere);
        // This answer leads on to the file dialog, which needs a name waiting.
        if (answer == int(Narrow_answer::save_as))
            chosen << elsewhere;
        bool saved;
        if (save_as.isEmpty()) {
            saved = Point_document::instance().save_or_ask(&w);
        } else {
            chosen << path(save_as);
            saved = Point_document::instance().save_as(&w);
        }
        QCOMPARE(errors, QStringList());
        // Comparing the whole list also makes sure that the question came no more than once.
        QCOMPARE(narrowed, asked.isEmpty() ? QStringList() : QStringList{asked});
        // Cancel stops the save only where the question was asked. In the rows with an empty
        // "asked" it is never used, and the save must succeed.
        QCOMPARE(saved, answer != int(Narrow_answer::cancel) || asked.isEmpty());
        // A name given from the start wins, then the one chosen after the question, else the save
        // goes to the opened file.
        const QString target = !save_as.isEmpty()                      ? path(save_as)
                               : answer == int(Narrow_answer::save_as) ? elsewhere
                                                                       : file;
        // After a cancel the target is the opened file, and "written" holds its old bytes.
        QCOMPARE(read_all(target), written);
        if (!original.isEmpty())
            QCOMPARE(read_all(file), original);
        // The document moves on to the file it was saved to, so the next Save goes there.
        if (saved)
            QCOMPARE(Point_document::instance().file(), QFileInfo(target).absoluteFilePath());

        // What was saved reads back as the same points, and saving again
        // asks nothing.
        if (saved) {
            const QString before = store_text();
            QVERIFY(w.open_files({target}, false));
            QCOMPARE(store_text(), before);
            QVERIFY(Point_document::instance().save_or_ask(&w));
            // Still one question at most: the file now holds nothing but the points, so a second
            // save has nothing to leave out.
            QCOMPARE(narrowed.size(), asked.isEmpty() ? 0 : 1);
            QCOMPARE(read_all(target), written);
        }
    }

    void failed_save_keeps_the_old_file_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing folder") << "missing/points.csv"
                                        << "points.csv: No such file or directory";
        // A device is not a file to save to: it is refused before anything
        // is written (it was once written into, which a full device failed).
        QTest::newRow("device") << "/dev/full"
                                << "/dev/full: not a regular file";
        // Opening a FIFO for writing waits until something reads from it, so the save has to
        // refuse it by its type and not by trying.
        QTest::newRow("FIFO") << "points.fifo"
                              << "points.fifo: not a regular file";
        QTest::newRow("folder") << "points.csv"
                                << "points.csv: not a regular file";
        QTest::newRow("file size limit") << "old.csv"
                                         << "old.csv: File too large";
    }

    void failed_save_keeps_the_old_file()
    {
        QFETCH(QString, target);
        QFETCH(QString, message);
        // A folder for this row alone, so that the list of files at the end shows whatever the
        // failed save left behind.
        QTemporaryDir here;
        // "/dev/full" is used as it stands. The other names lie in the row's own folder.
        const QString file = target.startsWith('/') ? target : here.filePath(target);
        const QByteArray old = "x,y\n1,2\n";
        QVERIFY(write_all(here.filePath("old.csv"), old));
        if (target == "points.fifo")
            QVERIFY(::mkfifo(QFile::encodeName(file).constData(), 0644) == 0);
        else if (target == "points.csv")
            QVERIFY(QDir(here.path()).mkdir(target));
        MyWindow w(500, 500);
        show_and_settle(w);
        std::list<Point> many;
        for (int i = 0; i < 1000; ++i)
            many.emplace_back(i * 0.1, i * 0.3);
        // A thousand points take far more than the 100 bytes allowed below.
        point_edit::replace_points(std::move(many), "test");

        // A full disk for the file itself: writes beyond 100 bytes fail.
        rlimit saved{};
        const bool limit = target == "old.csv";
        if (limit) {
            // Going over the size limit raises SIGXFSZ, which ends the process by default.
            // Ignored, the write fails instead with the error "File too large".
            std::signal(SIGXFSZ, SIG_IGN);
            getrlimit(RLIMIT_FSIZE, &saved);
            rlimit small = saved;
            // Only the soft limit is lowered. The hard one stays, so the old value can be set
            // again without special rights.
            small.rlim_cur = 100;
            setrlimit(RLIMIT_FSIZE, &small);
        }
        const bool saved_ok = Point_document::instance().save(&w, file);
        if (limit) {
            // Put back before the first check: a failing check returns at once and would leave the
            // limit on everything the process writes later.
            setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, SIG_DFL);
        }
        QVERIFY(!saved_ok);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(message), qPrintable(errors.first()));
        QCOMPARE(read_all(here.filePath("old.csv")), old);
        // QDir::Files leaves out folders and FIFOs, so old.csv is the one name expected in every
        // row.
        QCOMPARE(QDir(here.path()).entryList(QDir::Files), QStringList{"old.csv"}); // no temporary left
        struct stat st;
        // A save that renames a finished file over its target would have put a plain file in place
        // of the device.
        QVERIFY(::stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode));
        if (target == "points.fifo")
            QVERIFY(::stat(QFile::encodeName(file).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
        // A failed save must neither give the document the new name nor count the points as saved.
        QVERIFY(Point_document::instance().file().isEmpty());
        QVERIFY(Point_document::instance().modified());
    }

    void the_question_before_points_are_lost_data()
    {
        QTest::addColumn<QString>("how"); // close the first window, or Quit
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("asked");
        const int cancel = int(Discard_answer::cancel), discard = int(Discard_answer::discard),
                  save = int(Discard_answer::save);
        QTest::newRow("close, cancel") << "close" << true << cancel << false << 1;
        QTest::newRow("close, discard") << "close" << true << discard << true << 1;
        QTest::newRow("close, save") << "close" << true << save << true << 1;
        // With unchanged points no question may come. The answer is cancel, so a wrong question
        // would also keep the window open.
        QTest::newRow("close, unchanged") << "close" << false << cancel << true << 0;
        QTest::newRow("quit, cancel") << "quit" << true << cancel << false << 1;
        QTest::newRow("quit, discard") << "quit" << true << discard << true << 1;
    }

    void the_question_before_points_are_lost()
    {
        QFETCH(QString, how);
        QFETCH(bool, changed);
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(int, asked);
        // Allocated so that isVisible() can still be called after the window has been closed.
        auto* w = new MyWindow(500, 500);
        show_as_first_window(*w);
        show_and_settle(*w);
        // With a second window open, the checks below also show that the question is asked once
        // for all windows and that Quit reaches both.
        choose(*w, "&File", "New &Window");
        QCOMPARE(layer_windows().size(), 1);
        QVERIFY(write_all(path("start.csv"), "x,y\n1,2\n3,4\n"));
        QVERIFY(w->open_files({path("start.csv")}, false));
        if (changed)
            choose(*w, "&Draw", "&Generate points");
        answers << Discard_answer(answer);

        if (how == "close")
            w->close();
        else
            choose(*w, "&File", "&Quit");
        QCOMPARE(questions, asked);
        QCOMPARE(w->isVisible(), !closed);
        // A cancelled Quit must leave the second window open and visible as well. After a real one
        // it is either gone or hidden.
        if (how == "quit")
            QCOMPARE(layer_windows().size() == 1 && layer_windows().first()->isVisible(), !closed);
        // One header line, the two points opened and 200 generated ones make 203 lines.
        if (answer == int(Discard_answer::save))
            QCOMPARE(read_all(path("start.csv")).count('\n'), 203);
        delete w;
    }

    void cancelled_progress_leaves_the_points()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        set_store("5 6");
        // At 8 bytes a line this comes to 1200004 bytes, enough for the progress dialog to appear
        // while the file is read.
        QByteArray big = "x,y\n";
        for (int i = 0; i < 150000; ++i)
            big += "1.5,2.5\n";
        QVERIFY(write_all(path("big.csv"), big));

        bool seen = false;
        QTimer press;
        // open_files() returns only when the reading has ended, so the dialog has to be cancelled
        // from inside it. A timer of 0 ms fires whenever events are handled during the reading,
        // and the dialog is found by its object name.
        connect(&press, &QTimer::timeout, [&] {
            for (QWidget* t : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QProgressDialog*>(t); d && d->objectName() == "point file progress") {
                    seen = true;
                    d->cancel();
                }
        });
        press.start(0);
        QVERIFY(!w.open_files({path("big.csv")}, false));
        press.stop();
        // Without this check the test would not notice a dialog that never appeared.
        QVERIFY(seen);
        // Cancelling is the user's own choice and shows no error message.
        QCOMPARE(errors, QStringList());
        QCOMPARE(store_text(), QString("5 6"));

        // Not cancelled, it reads them all.
        QVERIFY(w.open_files({path("big.csv")}, false));
        QCOMPARE(point_store.size(), std::size_t(150000));
    }

    void errors_are_summed_up_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("summary");
        QByteArray samples = "Name,x,y\n";
        for (int i = 1; i <= 50; ++i)
            samples += "1,Sample " + QByteArray::number(i) + ",2\n";
        QTest::newRow("one kind in one field")
            << samples
            << QStringList{"f.csv: field 2: not a number on 50 lines, the first 'Sample 1' on line 2, column 3"};
        QTest::newRow("kinds and fields apart")
            << QByteArray("x,y\n1,a\nb,2\n3,c\n4\n5,6\n\"7,8\n")
            << QStringList{"f.csv: field 2: not a number on 2 lines, the first 'a' on line 2, column 3",
                           "f.csv:3:1: not a number: 'b'", "f.csv:5:2: fewer than two fields: '4'",
                           "f.csv:7:1: no closing quote: '\"7,8'"};
        // Twelve kinds: the first ten show, then the count.
        QTest::newRow("more kinds than are shown")
            << QByteArray("x,y\nq,1\n1,q\n,1\n1,\nnan,1\n1,nan\n1e999,1\n1,1e999\n\"1,1\n1,\"1\n\"1\"q,1\n1,\"1\"q\n")
            << QStringList{"f.csv:2:1: not a number: 'q'",
                           "f.csv:3:3: not a number: 'q'",
                           "f.csv:4:1: empty field",
                           "f.csv:5:3: empty field",
                           "f.csv:6:1: not a finite number: 'nan'",
                           "f.csv:7:3: not a finite number: 'nan'",
                           "f.csv:8:1: number out of range: '1e999'",
                           "f.csv:9:3: number out of range: '1e999'",
                           "f.csv:10:1: no closing quote: '\"1,1'",
                           "f.csv:11:3: no closing quote: '\"1'",
                           "f.csv: 12 errors in all"};
        // A group of one error is written like a plain error, with its place and no count.
        QTest::newRow("one error of its own, one group")
            << QByteArray("x,y\n1,2\n3,y\n") << QStringList{"f.csv:3:3: not a number: 'y'"};
    }

    // The error list sums up errors of one kind in one field, so that the
    // distinct ones show.
    void errors_are_summed_up()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, summary);
        // The view only refers to the bytes of text, which live until the end of the test.
        const VELK::Point_file_result result =
            VELK::read_points(std::string_view(text.constData(), std::size_t(text.size())));
        QCOMPARE(error_summary("f.csv", result).split('\n'), summary);
    }

    // The error dialog shows the summary and gives the full list to copy.
    void the_error_dialog_copies_the_full_list()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        QByteArray text = "x,y\n";
        for (int i = 1; i <= 30; ++i)
            text += "1,Sample " + QByteArray::number(i) + "\n";
        QVERIFY(write_all(path("samples.csv"), text));
        Document_prompts p;
        // Replaces the recording functions that init() set, so that the real message box opens.
        set_document_prompts(p); // the toolkit's dialogs

        QString shown, details;
        QTimer press;
        // The message box holds up open_files() until it is closed, so the button is pressed from
        // a timer, as in the progress test.
        connect(&press, &QTimer::timeout, [&] {
            for (QWidget* t : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(t);
                    box && box->objectName() == "error list" && box->isVisible()) {
                    // Both texts are read before the click, as the box may be gone after it.
                    shown = box->text();
                    details = box->detailedText();
                    for (QAbstractButton* b : box->buttons())
                        if (b->text() == "&Copy")
                            b->click();
                }
        });
        press.start(0);
        // Emptied first, so that the text compared at the end can't come from an earlier test.
        QGuiApplication::clipboard()->clear();
        QVERIFY(!w.open_files({path("samples.csv")}, false));
        press.stop();
        // Only the end is compared, since the folder of the file comes before its name.
        QVERIFY2(
            shown.endsWith("samples.csv: field 2: not a number on 30 lines, the first 'Sample 1' on line 2, column 3"),
            qPrintable(shown));
        const QStringList listed = details.split('\n');
        // The details stop after 20 single errors, and a last line gives the total of 30.
        QCOMPARE(listed.size(), 21); // the first 20 and the count
        QVERIFY(listed.first().endsWith("samples.csv:2:3: not a number: 'Sample 1'"));
        QVERIFY(listed.last().endsWith("samples.csv: 30 errors in all, the first 20 shown"));
        QCOMPARE(QGuiApplication::clipboard()->text(), details);
    }

    // Bytes that are no text are refused in the block where they stand:
    // neither a file nor standard input is read on, and nothing is held.
    void not_text_is_refused_in_its_block_data()
    {
        QTest::addColumn<QByteArray>("start"); // before the NUL bytes
        QTest::addColumn<QString>("place");
        QTest::newRow("at once") << QByteArray() << "1:1";
        // The first NUL follows the 3 on the third line and so stands in column 2.
        QTest::newRow("after points") << QByteArray("x,y\n1,2\n3") << "3:2";
    }

    void not_text_is_refused_in_its_block()
    {
        QFETCH(QByteArray, start);
        QFETCH(QString, place);
        // Eight megabytes of NUL bytes, so that reading on to the end would clearly show in how
        // far the stream has moved.
        const QByteArray bytes = start + QByteArray(8 << 20, '\0');
        const QString file = path("binary.dat");
        QVERIFY(write_all(file, bytes));

        std::list<Point> points;
        VELK::Point_file_result result;
        QString error;
        int blocks_read_on = 0;
        // Returns true although the contents are refused: the file could be read, and what is
        // wrong with it is in the result. The callback counts its calls, and none may come once
        // the first block has been refused.
        QVERIFY(
            read_point_file(file, points, result, error, [&](qint64, qint64, qint64) { return ++blocks_read_on > 0; }));
        QCOMPARE(blocks_read_on, 0);
        QVERIFY(!result.ok());
        QCOMPARE(error_lines("binary.dat", result), "binary.dat:" + place + ": NUL byte: not a text file: '\\x00'");
        // The points before the NUL bytes are not handed over either.
        QVERIFY(points.empty());

        QByteArray read;
        // Here the refusal is the return value, with the message in error, as there is no result
        // to hold it.
        QVERIFY(!read_file_bytes(file, read, error));
        QCOMPARE(error, file + ":" + place + ": NUL byte: not a text file: '\\x00'");
        QVERIFY(read.isEmpty());

        // An ordinary file opened as a stream takes the place of standard input, since its
        // position tells how much was read.
        std::FILE* in = std::fopen(QFile::encodeName(file).constData(), "rb");
        QVERIFY(in);
        QVERIFY(!read_stream_bytes(in, read, error));
        const long consumed = std::ftell(in);
        std::fclose(in);
        // At most 65536 bytes of the eight megabytes may have been taken.
        QVERIFY2(consumed <= 1 << 16, qPrintable(QString::number(consumed)));
        QCOMPARE(error, "<stdin>:" + place + ": NUL byte: not a text file: '\\x00'");
        // The bytes ahead of the first NUL are not returned, so a caller can't mistake them for
        // the whole input.
        QVERIFY(read.isEmpty());
    }

    // Every file dialog starts in the folder of the document's file, else in
    // the last folder used.
    void dialogs_start_in_the_documents_folder_data()
    {
        QTest::addColumn<QString>("document"); // opened first, in a folder of its own; empty: none
        QTest::addColumn<bool>("folder_gone");
        QTest::addColumn<QString>("start"); // "document" or "last"
        QTest::newRow("no document") << "" << false << "last";
        QTest::newRow("a document") << "dir/file.csv" << false << "document";
        // The document still names a file in a folder that no longer exists, so the dialogs must
        // fall back on the last folder used.
        QTest::newRow("its folder removed since") << "gone/file.csv" << true << "last";
    }

    void dialogs_start_in_the_documents_folder()
    {
        QFETCH(QString, document);
        QFETCH(bool, folder_gone);
        QFETCH(QString, start);
        QTemporaryDir last;
        // Takes the name of a file and keeps its folder. The file itself needn't exist.
        remember_folder(last.filePath("any.csv"));
        QCOMPARE(last_folder(), last.path());
        MyWindow w(500, 500);
        show_and_settle(w);
        QString folder;
        if (!document.isEmpty()) {
            folder = path(document.section('/', 0, 0));
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(write_all(path(document), "x,y\n1,2\n"));
            // Opened without a dialog, which leaves the last folder as it was. The row with the
            // removed folder depends on that.
            QVERIFY(w.open_files({path(document)}, false)); // as "pca_demo dir/file.csv" does
            if (folder_gone)
                QVERIFY(QDir(folder).removeRecursively());
        }
        // No name is queued, so each of the four dialogs is cancelled at once. Each leaves only
        // the folder it started in, and none changes the folder for the next.
        choose(w, "&File", "&Open Points...");
        choose(w, "&File", "A&dd Points from File...");
        choose(w, "&File", "Save Points &As...");
        choose(w, "&File", "&Export Picture...");
        const QString expected = start == "last" ? last.path() : QFileInfo(folder).absoluteFilePath();
        // The same folder four times, once for each dialog. A dialog that didn't open would make
        // the list shorter.
        QCOMPARE(folders, QStringList(4, expected));
    }

    void export_picture_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("PNG") << "picture.png";
        // The suffix in capitals checks that the format is chosen without regard to case.
        QTest::newRow("SVG") << "picture.SVG";
        QTest::newRow("PDF") << "picture.pdf";
    }

    void export_picture()
    {
        QFETCH(QString, name);
        MyWindow w(500, 500);
        show_and_settle(w);
        choose(w, "&Draw", "&Generate points");
        // Waits until the window has taken in the generated points, which it does through the
        // event loop.
        QTRY_COMPARE(w.get_seen_change_count(), change_count);
        const QString file = path(name);
        chosen << file;
        choose(w, "&File", "&Export Picture...");
        QCOMPARE(errors, QStringList());

        QImage img;
        const QString suffix = QFileInfo(file).suffix().toLower();
        if (suffix == "png") {
            img = QImage(file).convertToFormat(QImage::Format_RGB32);
            // The PNG has one pixel for each pixel of the canvas.
            QCOMPARE(img.size(), w.get_canvas()->size());
        } else if (suffix == "svg") {
            QSvgRenderer svg(file);
            QVERIFY(svg.isValid());
            img = QImage(w.get_canvas()->size(), QImage::Format_RGB32);
            // Gives the picture a defined background, since the image starts with undefined pixels
            // and the SVG may leave some of them unpainted.
            img.fill(Qt::white);
            QPainter p(&img);
            svg.render(&p);
        } else {
            img = render_pdf(file);
            // Scaled to the page, the aspect kept: the square canvas is a
            // square as wide as the page's printable width.
            QVERIFY(!img.isNull());
        }
        QVERIFY2(shows_blue_and_red(img), qPrintable(name));
        if (suffix == "pdf") {
            // Finds the box around the blue pixels. It starts inside out, with right below left,
            // so a page without blue gives a negative width and fails the first check.
            int left = img.width(), right = -1, top = img.height(), bottom = -1;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    if (is_blue(img.pixel(x, y))) {
                        left = std::min(left, x), right = std::max(right, x);
                        top = std::min(top, y), bottom = std::max(bottom, y);
                    }
            // The points fill a disc: as wide as high on the page.
            QVERIFY(right - left > img.width() / 2);
            // Width and height may differ by less than a tenth of the width: for 300 pixels, by 29
            // at most.
            QVERIFY(std::abs((right - left) - (bottom - top)) < (right - left) / 10);
        }
    }

    void export_refuses_other_names()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        chosen << path("picture.jpeg");
        choose(w, "&File", "&Export Picture...");
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors.first().contains(".png, .svg or .pdf"));
        // The name must be refused before a file is created, so not even an empty one is left.
        QVERIFY(!QFile::exists(path("picture.jpeg")));
    }

    void copy_picture_shows_the_points()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        choose(w, "&Draw", "&Generate points");
        choose(w, "&Edit", "Copy P&icture");
        // The picture is taken from the clipboard as an image and judged like the exported ones.
        QVERIFY(shows_blue_and_red(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32)));
    }

    // Untitled points that changed are marked as a file's are, in the first
    // window and in those of "New Window".
    void title_without_a_file()
    {
        MyWindow w(500, 500);
        show_as_first_window(w);
        QCOMPARE(w.windowTitle(), QString("Principal Component Analysis[*]"));
        QVERIFY(!w.isWindowModified());
        choose(w, "&File", "New &Window");
        QCOMPARE(layer_windows().size(), 1);
        MyWindow& layer = *layer_windows().first();
        QVERIFY(!layer.isWindowModified());
        choose(w, "&Draw", "&Generate points");
        QCOMPARE(w.windowTitle(), QString("Principal Component Analysis[*]"));
        QVERIFY(w.isWindowModified());
        // The change was made in the first window, yet both carry the mark, as it belongs to the
        // points they share.
        QVERIFY(layer.isWindowModified());
        QVERIFY(write_all(path("t.csv"), "1,2\n"));
        QVERIFY(w.open_files({path("t.csv")}, false));
        QCOMPARE(w.windowTitle(), QString("t.csv[*] - Principal Component Analysis"));
        QVERIFY(!w.isWindowModified());
        QVERIFY(!layer.isWindowModified());
        // An empty document without a file has nothing to save and so carries no mark.
        choose(w, "&File", "&New");
        QCOMPARE(w.windowTitle(), QString("Principal Component Analysis[*]"));
        QVERIFY(!w.isWindowModified());
        // The other direction: a change made in the second window marks the first one too.
        choose(layer, "&Draw", "&Generate points");
        QVERIFY(w.isWindowModified());
        QVERIFY(layer.isWindowModified());
    }
};

VELK_TEST(Test_point_files)
#include "test_point_files.moc"
