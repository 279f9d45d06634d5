// Points read into the program: opening, adding, pasting and dropping, each
// one step to undo and all or nothing; the progress dialog's cancel; the
// errors summed up and their dialog; bytes that are no text. The dialogs
// answer through the document's prompts, without a person.
#include "document_fixture.h"
#include "velk_test.h"

#include "app/import_dialog.h"
#include "app/point_file_io.h"

#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QUndoStack>
#include <QUrl>
#include <QtTest>

#include <cstdio>

using namespace app_test;

// Drives point reading at three levels: through the window's menus and drag events, through
// Point_document directly, and through the reader functions alone. Most tests put a known set of
// points in the shared store, queue what the prompts are to answer, act, and then compare the
// store, the undo stack and the messages collected. Answers have to be queued before the action,
// because the prompts ask while it runs. A method ending in _data supplies the rows for the test
// of the same name, which Qt Test runs once for each row.
class Test_point_reading : public QObject, Document_fixture {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test and again before each data row, so a test that installs
    // prompts of its own with set_document_prompts does not pass them on to the next one.
    void init() { answer_prompts(); }
    // Runs after a failed check too, since QVERIFY and QCOMPARE only return from the test method.
    void cleanup() { restore_prompts(); }

    // Opens a file over existing points and follows the view, the title and the modified mark
    // through undo and redo.
    void open_replaces_fits_the_view_and_undoes()
    {
        MyWindow w(500, 500);
        show_as_first_window(w);
        show_and_settle(w);
        set_store("0 0|1 1");
        // The state before opening is marked clean on purpose. After the undo below the stack is
        // back in this very state, yet the window has to count as modified, which shows that
        // opening moved the clean mark to the newly read points.
        point_undo_stack().setClean();
        QVERIFY(write_all(path("far.csv"), "x,y\n100,-20\n140,-10\n120,-30\n"));
        // Counted just before the action, so that the difference of one afterwards is the fitted
        // view alone and not the views made while the window was being shown.
        const int views = history_size(w);

        chosen << path("far.csv");
        choose(w, "&File", "&Open Points...");
        QCOMPARE(errors, QStringList());
        QCOMPARE(store_text(), QString("100 -20|140 -10|120 -30"));
        QCOMPARE(point_undo_stack().undoText(), QString("Open Points"));
        QCOMPARE(history_size(w), views + 1);
        // Every point inside the view, the box filling most of it.
        VELK::Qt_widget* c = w.get_canvas();
        // The points span 100 to 140 in x and -30 to -10 in y; the strict comparisons want a
        // margin on all four sides.
        QVERIFY(c->x_min() < 100 && c->x_max() > 140 && c->y_min() < -30 && c->y_max() > -10);
        // The box of points is 40 wide and 20 high, so the view must be narrower than 52 or lower
        // than 26. One tight axis is enough: a square window with equal scales on both axes cannot
        // fit a 2 to 1 box closely in both.
        QVERIFY(c->x_max() - c->x_min() < 1.3 * 40 || c->y_max() - c->y_min() < 1.3 * 20);
        // The [*] is Qt's placeholder for the modified mark; windowTitle() returns it as it was
        // set, whether or not the window is modified.
        QCOMPARE(w.windowTitle(), QString("far.csv[*] - Principal Component Analysis"));
        QVERIFY(!w.isWindowModified());

        // Undo brings back the replaced points in one step, and redo returns to the clean state,
        // so the modified mark goes on and off again.
        point_undo_stack().undo();
        QCOMPARE(store_text(), QString("0 0|1 1"));
        QVERIFY(w.isWindowModified());
        point_undo_stack().redo();
        QVERIFY(!w.isWindowModified());
    }

    // The column "how" picks the branch taken in the test. Expected stores that begin with "5 6"
    // belong to the ways that add to the points; the plain drop replaces them.
    void add_paste_and_drop_data()
    {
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

    // Feeds the same text through the menu, the clipboard and a drop, and expects the same points,
    // one undo step and one new view from each.
    void add_paste_and_drop()
    {
        QFETCH(QString, how);
        QFETCH(QString, expected);
        QFETCH(QString, step);
        MyWindow w(500, 500);
        show_and_settle(w);
        set_store("5 6");
        // Semicolons between fields, a decimal comma and CRLF line ends: the last row, "3,5;4",
        // has to read as the point 3.5 4, not as three fields.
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
            // The events keep only a pointer to this data, so it has to outlive both of them;
            // sendEvent delivers at once, which makes a local object enough.
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(path("two.csv"))});
            const Qt::KeyboardModifiers mods = how == "shift drop" ? Qt::ShiftModifier : Qt::NoModifier;
            // In a real drag a drop follows only an accepted enter. sendEvent would deliver the
            // drop regardless, so the acceptance is checked separately.
            QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::NoButton, mods);
            QApplication::sendEvent(&w, &enter);
            QVERIFY(enter.isAccepted());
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
        for (const Point& p : point_store)
            QVERIFY(c->x_min() < p.x() && p.x() < c->x_max() && c->y_min() < p.y() && p.y() < c->y_max());
        // A single undo has to restore the first point whether the points were added or replaced.
        point_undo_stack().undo();
        QCOMPARE(store_text(), QString("5 6"));
    }

    // Files as people have them, opened in the window: the points, the
    // points left out, their weights and uncertainties, or the message, and
    // whether the import dialog was asked and what it offered. Each
    // answer is what the dialog answers in turn ("cancel", or the columns
    // chosen, "x=2 y=3 weight=4 skip"). The store starts as "5 6".
    void files_read_as_a_user_expects_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("asked"); // each dialog: "name: the choice offered"
        QTest::addColumn<QString>("points");    // the store afterwards
        QTest::addColumn<QString>("excluded");  // the points left out
        QTest::addColumn<QString>("extras");    // of every point; empty: every point plain
        QTest::addColumn<QString>("error");     // in the message shown; empty: none
        QTest::addColumn<QString>("note");      // in the note shown afterwards; empty: none
        const QStringList none;
        // The two empty lists mean that no answer is prepared and that no dialog may be shown: a
        // header naming x and y is enough.
        QTest::newRow("named x and y") << QByteArray("x,y\n1,2\n3,4\n") << none << none << "1 2|3 4"
                                       << ""
                                       << ""
                                       << ""
                                       << "";
        // The header decides which field is which: in the row "4,5;3" the first field is y, so the
        // point is 3 4.5.
        QTest::newRow("named in another case and order")
            << QByteArray("Y;X\r\n2;1\r\n4,5;3\r\n") << none << none << "1 2|3 4.5"
            << ""
            << ""
            << ""
            << "";
        // Fields are numbered from 1, so "x=2 y=3" takes time and temperature. The expected
        // "f.csv: " is only compared as the beginning of the question, so it would match whatever
        // choice is offered after it.
        QTest::newRow("other names, chosen") << QByteArray("id,time,temperature,humidity\n1,10,20.5,40\n2,11,22,41\n")
                                             << QStringList{"x=2 y=3"} << QStringList{"f.csv: "} << "10 20.5|11 22"
                                             << ""
                                             << ""
                                             << ""
                                             << "";
        // Cancelling the choice of columns is no error: the store keeps its point and no message
        // is shown. Compare "bad rows refused" below, where cancelling does show one.
        QTest::newRow("other names, cancelled")
            << QByteArray("Nr;Messung;Wert\n1;2,5;3\n") << QStringList{"cancel"} << QStringList{"f.csv: "} << "5 6"
            << ""
            << ""
            << ""
            << "";
        // Fields other than the named ones are not read as numbers, so the text in note and its
        // empty field in the last row do no harm.
        QTest::newRow("extra columns") << QByteArray("id,x,y,note\n1,1,2,a\n2,3,4,\n") << none << none << "1 2|3 4"
                                       << ""
                                       << ""
                                       << ""
                                       << "";
        // With just two fields there is nothing to choose, and the first line is a point rather
        // than a header.
        QTest::newRow("no header, two fields") << QByteArray("1 2\n3 4\n") << none << none << "1 2|3 4"
                                               << ""
                                               << ""
                                               << ""
                                               << "";
        // Three fields without names leave open which are x and y, so the dialog asks. With "x=3
        // y=1" the row 1 2 3 gives the point 3 1.
        QTest::newRow("no header, field numbers chosen")
            << QByteArray("1\t2\t3\n4\t5\t6\n") << QStringList{"x=3 y=1"} << QStringList{"f.csv: "} << "3 1|6 4"
            << ""
            << ""
            << ""
            << "";
        // A name with a unit, such as "X (mm)", does not count as x, so the columns have to be
        // chosen.
        QTest::newRow("units in names") << QByteArray("id,Name,X (mm),Y (mm)\n1,Sample 1,1.5,2\n2,Sample 2,2.5,3\n")
                                        << QStringList{"x=3 y=4"} << QStringList{"f.csv: "} << "1.5 2|2.5 3"
                                        << ""
                                        << ""
                                        << ""
                                        << "";
        // Taken as offered, the text column fails in every row: the dialog
        // is not asked again, and the message says what to do.
        QTest::newRow("text columns")
            << QByteArray("id,Name,X (mm),Y (mm)\n1,Sample 1,1.5,2\n2,Sample 2,2.5,3\n") << QStringList{""}
            << QStringList{"f.csv: "} << "5 6"
            << ""
            << ""
            << "f.csv: every row fails in field 2 ('Name'): choose the columns to read in the import dialog"
            << "";
        // Named x and y but every row fails: the dialog is offered once.
        QTest::newRow("named, every row fails, chosen again")
            << QByteArray("Name,x,y,X,Y\nSample 1,a,b,1,2\nSample 2,c,d,3,4\n") << QStringList{"x=4 y=5"}
            << QStringList{"f.csv: "} << "1 2|3 4"
            << ""
            << ""
            << ""
            << "";
        QTest::newRow("too many fields") << QByteArray("x,y\n1,2\n3,4,5\n") << none << QStringList{"f.csv: "} << "5 6"
                                         << ""
                                         << ""
                                         << "f.csv:3: "
                                         << "";
        QTest::newRow("bad rows refused")
            << QByteArray("x,y\n1,2\nq,3\n4,5\n6,r\n") << QStringList{"cancel"} << QStringList{"f.csv: "} << "5 6"
            << ""
            << ""
            << "f.csv:3: field 1 ('x'): not a number: 'q'"
            << "";
        QTest::newRow("bad rows skipped")
            << QByteArray("x,y\n1,2\nq,3\n4,5\n6,r\n") << QStringList{"skip"} << QStringList{"f.csv: "} << "1 2|4 5"
            << ""
            << ""
            << ""
            << "f.csv: 2 rows skipped\n--\nf.csv: 2 rows skipped\nf.csv:3: field 1 ('x'): not a number: 'q'\n"
               "f.csv:5: field 2 ('y'): not a number: 'r'";
        // Extras are written as the weight followed by the two uncertainties, with nan for an
        // uncertainty that the file does not give.
        QTest::newRow("weights") << QByteArray("x,y,weight\n1,2,3\n4,5,0.5\n") << none << none << "1 2|4 5"
                                 << ""
                                 << "3 nan nan|0.5 nan nan"
                                 << ""
                                 << "";
        QTest::newRow("weight and uncertainties chosen")
            << QByteArray("a,b,n,u,v\n1,2,3,0.1,0.2\n") << QStringList{"x=1 y=2 weight=3 sx=4 sy=5"}
            << QStringList{"f.csv: "} << "1 2"
            << ""
            << "3 0.1 0.2"
            << ""
            << "";
        // The weight has to pass a check of its range as well as be a number; -1 is reported with
        // its line as a bad coordinate is.
        QTest::newRow("a negative weight")
            << QByteArray("x,y,weight\n1,2,3\n4,5,-1\n") << QStringList{"cancel"} << QStringList{"f.csv: "} << "5 6"
            << ""
            << ""
            << "f.csv:3: "
            << "";
        // A 1 in this column keeps the point out of the store and puts it among the excluded ones,
        // while a 0 leaves it in.
        QTest::newRow("excluded") << QByteArray("x,y,excluded\n1,2,0\n3,4,1\n5,6,0\n") << none << none << "1 2|5 6"
                                  << "3 4"
                                  << ""
                                  << ""
                                  << "";
    }

    // Loads each text without a window and checks every place where its outcome can show: the
    // questions asked, the store, the excluded points, the extras, the errors and the notes.
    void files_read_as_a_user_expects()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, given);
        QFETCH(QStringList, asked);
        QFETCH(QString, points);
        QFETCH(QString, excluded);
        QFETCH(QString, extras);
        QFETCH(QString, error);
        QFETCH(QString, note);
        set_store("5 6");
        const QString file = path("f.csv");
        QVERIFY(write_all(file, text));
        column_answers = given;

        // The last argument says whether to add; with false the point 5 6 is replaced, so it is
        // still there only when the load failed or was cancelled.
        Point_document::instance().load(nullptr, {file}, false);
        // The sizes are compared first because the loop below indexes both lists; a mismatch
        // returns here.
        QCOMPARE(column_questions.size(), asked.size());
        for (int i = 0; i < asked.size(); ++i)
            QVERIFY2(column_questions[i].startsWith(asked[i]), qPrintable(column_questions[i]));
        // An answer left over would mean that a dialog the row counts on was never shown.
        QVERIFY(column_answers.isEmpty());
        QCOMPARE(store_text(), points);
        QCOMPARE(excluded_text(), excluded);
        // A plain point may be stored in two ways: with no extras at all, or with weight 1 and no
        // uncertainties. The filter keeps the entries other than "1 nan nan", and none may remain.
        if (extras.isEmpty())
            QVERIFY2(point_extras.empty()
                         || extras_text().split('|').filter(QRegularExpression("^(?!1 nan nan$)")).isEmpty(),
                     qPrintable(extras_text()));
        else
            QCOMPARE(extras_text(), extras);
        // The messages name the file by its path.
        errors.replaceInStrings(dir.path() + '/', "");
        notes.replaceInStrings(dir.path() + '/', "");
        if (error.isEmpty()) {
            QCOMPARE(errors, QStringList());
        } else {
            // Exactly one message, which also makes first() valid on the next line.
            QCOMPARE(errors.size(), 1);
            QVERIFY2(errors.first().contains(error), qPrintable(errors.first()));
        }
        if (note.isEmpty()) {
            QCOMPARE(notes, QStringList());
        } else {
            QCOMPARE(notes.size(), 1);
            QVERIFY2(notes.first().contains(note), qPrintable(notes.first()));
        }
    }

    // Without the tests' prompts, Open shows the import dialog itself: the
    // columns chosen in it are read; offered again when every row fails,
    // it says why.
    void open_shows_the_import_dialog_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("reason"); // in the dialog; empty: none shown
        QTest::addColumn<int>("x");          // the fields chosen
        QTest::addColumn<int>("y");
        QTest::addColumn<QString>("points");
        // Field 3 is chosen as x and field 2 as y, against their order in the file, so the row
        // 1,10,20 gives the point 20 10.
        QTest::newRow("other names") << QByteArray("id,time,temperature\n1,10,20\n2,11,22\n") << "" << 3 << 2
                                     << "20 10|22 11";
        QTest::newRow("named x and y, every row fails")
            << QByteArray("id,x,y\n1,a,10\n2,b,11\n")
            << "f.csv: every row fails in field 2 ('x'): choose the columns to read in the import dialog." << 1 << 3
            << "1 10|2 11";
    }

    void open_shows_the_import_dialog()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, reason);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(QString, points);
        QVERIFY(write_all(path("f.csv"), text));
        // Only the error prompt is set, so that errors are still collected here while the column
        // choice is left to the real dialog.
        Document_prompts p;
        p.show_error = [this](QWidget*, const QString& title, const QString& e) { errors << title + ": " + e; };
        set_document_prompts(p); // the toolkit's import dialog
        QString shown_reason;
        bool shown = false;
        // Declared after the variables that its handler captures by reference, so it is destroyed
        // before them even when a check returns early.
        QTimer press;
        // load() does not return while the dialog is open, so the test has to act from inside the
        // dialog's event loop. The timer does that: it looks for the dialog, fills it in and
        // accepts it.
        connect(&press, &QTimer::timeout, [&] {
            for (QWidget* t : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<Import_dialog*>(t); d && d->isVisible()) {
                    shown = true;
                    auto* why = d->findChild<QLabel*>("reason");
                    // A hidden label may still hold text, so only one that shows in the dialog
                    // counts; otherwise the reason stays empty, as the first row expects.
                    shown_reason = why && why->isVisibleTo(d) ? why->text() : QString();
                    // The entry is found by the field number stored with it, not by its position
                    // in the list.
                    d->column_box("x")->setCurrentIndex(d->column_box("x")->findData(x));
                    d->column_box("y")->setCurrentIndex(d->column_box("y")->findData(y));
                    d->accept();
                }
        });
        // An interval of 0 fires whenever the event loop has nothing else to do, so the dialog is
        // caught as soon as it is visible.
        press.start(0);
        QVERIFY(Point_document::instance().load(nullptr, {path("f.csv")}, false));
        press.stop();
        QVERIFY(shown);
        QCOMPARE(errors, QStringList());
        QCOMPARE(shown_reason.replace(dir.path() + '/', ""), reason);
        QCOMPARE(store_text(), points);
    }

    // Cells pasted from a spreadsheet have their columns chosen as a file's;
    // skipped rows are told after the paste.
    void paste_chooses_the_columns()
    {
        set_store("5 6");
        QGuiApplication::clipboard()->setText("id\ttime\ttemp\n1\t10\t20\n2\t11\tn/a\n3\t12\t22\n");
        column_answers << "x=2 y=3 skip";
        QVERIFY(Point_document::instance().paste(nullptr));
        QCOMPARE(column_questions, QStringList{"clipboard: "});
        QCOMPARE(store_text(), QString("5 6|10 20|12 22"));
        QCOMPARE(notes.size(), 1);
        QVERIFY2(notes.first().contains("clipboard:3: field 3 ('temp'): not a number: 'n/a'"),
                 qPrintable(notes.first()));
        QCOMPARE(point_undo_stack().undoText(), QString("Paste Points"));
    }

    // The choice made for a header is offered for the next file with that
    // header, also in the next run (it is kept in the settings); a file with
    // another header is offered the reader's defaults.
    void the_choice_is_remembered_by_the_header()
    {
        QVERIFY(write_all(path("a.csv"), "id;time;temp\n1;10;20\n"));
        QVERIFY(write_all(path("b.csv"), "id;time;temp\n2;11;21\n"));
        QVERIFY(write_all(path("c.csv"), "id;time;pressure\n3;12;22\n"));
        // The first answer makes a choice, and the two empty ones accept whatever is offered.
        column_answers << "x=2 y=3 skip"
                       << ""
                       << "";
        QVERIFY(Point_document::instance().load(nullptr, {path("a.csv")}, false));
        QVERIFY(Point_document::instance().load(nullptr, {path("b.csv")}, false));
        QVERIFY(Point_document::instance().load(nullptr, {path("c.csv")}, false));
        // The header of b.csv equals that of a.csv, so the whole choice comes back, skip included;
        // c.csv differs in one name and gets nothing remembered. The extra parentheses keep the
        // commas in the braces from splitting the macro's arguments.
        QCOMPARE(column_questions, (QStringList{"a.csv: ", "b.csv: x=2 y=3 skip", "c.csv: "}));
        // Each load replaces the one before, so this is c.csv alone, read by the defaults: fields
        // 1 and 2 of 3;12;22.
        QCOMPARE(store_text(), QString("3 12"));
    }

    // The text has no header, so these messages give the field by its number without a name.
    void bad_input_changes_nothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        QTest::newRow("open") << "open"
                              << "bad.csv:3: field 2: not a number: 'y'";
        QTest::newRow("paste") << "paste"
                               << "clipboard:3: field 2: not a number: 'y'";
        QTest::newRow("a folder") << "folder"
                                  << "not a regular file";
        QTest::newRow("a drop of two, one bad") << "drop"
                                                << "bad.csv:3: field 2: not a number: 'y'";
    }

    void bad_input_changes_nothing()
    {
        QFETCH(QString, how);
        QFETCH(QString, message);
        MyWindow w(500, 500);
        show_and_settle(w);
        set_store("5 6");
        // Counted after the store is set, so that only what the failed reading itself might add is
        // measured.
        const int steps = point_undo_stack().count();
        const int views = history_size(w);
        const QByteArray text = "1,2\n3,4\n5,y\n";
        QVERIFY(write_all(path("bad.csv"), text));
        // The good file comes first in the drop, so its point is read before the bad file is met
        // and still must not reach the store.
        QVERIFY(write_all(path("good.csv"), "7,8\n"));

        if (how == "open") {
            chosen << path("bad.csv");
            choose(w, "&File", "&Open Points...");
        } else if (how == "paste") {
            QGuiApplication::clipboard()->setText(QString::fromLatin1(text));
            choose(w, "&Edit", "&Paste Points");
        } else if (how == "folder") {
            // The folder is handed to the window directly, without the file prompt.
            QVERIFY(w.open_files({dir.path()}, false) == false);
        } else {
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(path("good.csv")), QUrl::fromLocalFile(path("bad.csv"))});
            QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&w, &enter);
            QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&w, &drop);
        }
        // One message for the whole action, also when two files were dropped.
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(message), qPrintable(errors.first()));
        QCOMPARE(store_text(), QString("5 6"));
        QCOMPARE(point_undo_stack().count(), steps);
        QCOMPARE(history_size(w), views);
    }

    // Cancels the reading of a large file from its progress dialog, then reads the same file to
    // the end.
    void cancelled_progress_leaves_the_points()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        set_store("5 6");
        QByteArray big = "x,y\n";
        // At 8 bytes a row this makes about 1.2 MB, meant to keep the reading going long enough
        // for the dialog to appear; the check of seen fails if it does not.
        for (int i = 0; i < 150000; ++i)
            big += "1.5,2.5\n";
        QVERIFY(write_all(path("big.csv"), big));

        bool seen = false;
        QTimer press;
        connect(&press, &QTimer::timeout, [&] {
            for (QWidget* t : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QProgressDialog*>(t); d && d->objectName() == "point file progress") {
                    seen = true;
                    d->cancel();
                }
        });
        press.start(0);
        // Cancelling makes the call return false but counts as no error, so the list of errors
        // stays empty.
        QVERIFY(!w.open_files({path("big.csv")}, false));
        // Stopped before the second reading, which it would otherwise cancel as well.
        press.stop();
        QVERIFY(seen);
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
            << samples << QStringList{"f.csv: field 2 ('x'): not a number on 50 lines, the first 'Sample 1' on line 2"};
        QTest::newRow("kinds and fields apart")
            << QByteArray("x,y\n1,a\nb,2\n3,c\n4\n5,6\n\"7,8\n")
            << QStringList{"f.csv: field 2 ('y'): not a number on 2 lines, the first 'a' on line 2",
                           "f.csv:3: field 1 ('x'): not a number: 'b'", "f.csv:5:2: fewer than two fields: '4'",
                           "f.csv:7: field 1 ('x'): no closing quote: '\"7,8'"};
        // Twelve kinds: the first ten show, then the count.
        QTest::newRow("more kinds than are shown")
            << QByteArray("x,y\nq,1\n1,q\n,1\n1,\nnan,1\n1,nan\n1e999,1\n1,1e999\n\"1,1\n1,\"1\n\"1\"q,1\n1,\"1\"q\n")
            << QStringList{"f.csv:2: field 1 ('x'): not a number: 'q'",
                           "f.csv:3: field 2 ('y'): not a number: 'q'",
                           "f.csv:4: field 1 ('x'): empty field",
                           "f.csv:5: field 2 ('y'): empty field",
                           "f.csv:6: field 1 ('x'): not a finite number: 'nan'",
                           "f.csv:7: field 2 ('y'): not a finite number: 'nan'",
                           "f.csv:8: field 1 ('x'): number out of range: '1e999'",
                           "f.csv:9: field 2 ('y'): number out of range: '1e999'",
                           "f.csv:10: field 1 ('x'): no closing quote: '\"1,1'",
                           "f.csv:11: field 2 ('y'): no closing quote: '\"1'",
                           "f.csv: 12 errors in all"};
        // An error that is alone in its kind keeps the plain form with its line, without a count.
        QTest::newRow("one error of its own, one group")
            << QByteArray("x,y\n1,2\n3,y\n") << QStringList{"f.csv:3: field 2 ('y'): not a number: 'y'"};
    }

    // The error list sums up errors of one kind in one field, so that the
    // distinct ones show.
    void errors_are_summed_up()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, summary);
        // The view points into the bytes of text, which stay alive until the test ends.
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
        // No prompt is set at all, so both the import dialog and the error box are the real ones.
        Document_prompts p;
        set_document_prompts(p); // the toolkit's dialogs

        QString shown, details;
        QTimer press;
        // One handler serves both dialogs in turn: it first rejects the import dialog, which lets
        // the reading go on to the error box. There the texts are taken before the button is
        // clicked, while the box is sure to be open.
        connect(&press, &QTimer::timeout, [&] {
            for (QWidget* t : QApplication::topLevelWidgets()) {
                // Offered again for a file whose every row fails, the
                // import dialog is cancelled.
                if (auto* d = qobject_cast<QDialog*>(t); d && d->objectName() == "import dialog" && d->isVisible())
                    d->reject();
                if (auto* box = qobject_cast<QMessageBox*>(t);
                    box && box->objectName() == "error list" && box->isVisible()) {
                    shown = box->text();
                    details = box->detailedText();
                    for (QAbstractButton* b : box->buttons())
                        if (b->text() == "&Copy")
                            b->click();
                }
            }
        });
        press.start(0);
        // Emptied first, so that the text compared at the end can only have come from the Copy
        // button.
        QGuiApplication::clipboard()->clear();
        QVERIFY(!w.open_files({path("samples.csv")}, false));
        press.stop();
        QVERIFY2(shown.endsWith("samples.csv: field 2 ('y'): not a number on 30 lines, the first 'Sample 1' on line 2"),
                 qPrintable(shown));
        const QStringList listed = details.split('\n');
        QCOMPARE(listed.size(), 21); // the first 20 and the count
        QVERIFY(listed.first().endsWith("samples.csv:2: field 2 ('y'): not a number: 'Sample 1'"));
        QVERIFY(listed.last().endsWith("samples.csv: 30 errors in all, the first 20 shown"));
        // The button copies the detailed lines, not the one-line summary that the box shows as its
        // text.
        QCOMPARE(QGuiApplication::clipboard()->text(), details);
    }

    // Bytes that are no text are refused in the block where they stand:
    // neither a file nor standard input is read on, and nothing is held.
    void not_text_is_refused_in_its_block_data()
    {
        QTest::addColumn<QByteArray>("start"); // before the NUL bytes
        QTest::addColumn<QString>("place");
        // Places are line and column, both from 1. In the second row the third line holds "3"
        // before the first NUL, so the place is 3:2.
        QTest::newRow("at once") << QByteArray() << "1:1";
        QTest::newRow("after points") << QByteArray("x,y\n1,2\n3") << "3:2";
    }

    // Checks the same refusal in three readers: of points from a file, of raw bytes from a file,
    // and of raw bytes from a stream.
    void not_text_is_refused_in_its_block()
    {
        QFETCH(QByteArray, start);
        QFETCH(QString, place);
        // 8 MiB of NUL bytes, far more than one block, so that a reader going on past the first of
        // them would show in the counts below.
        const QByteArray bytes = start + QByteArray(8 << 20, '\0');
        const QString file = path("binary.dat");
        QVERIFY(write_all(file, bytes));

        Point_list points;
        VELK::Point_file_result result;
        QString error;
        int blocks_read_on = 0;
        // The call itself succeeds because the file could be read; what is wrong with its content
        // is reported in result. The callback counts its calls, and none may come.
        QVERIFY(
            read_point_file(file, points, result, error, [&](qint64, qint64, qint64) { return ++blocks_read_on > 0; }));
        QCOMPARE(blocks_read_on, 0);
        QVERIFY(!result.ok());
        QCOMPARE(error_lines("binary.dat", result), "binary.dat:" + place + ": NUL byte: not a text file: '\\x00'");
        QVERIFY(points.empty());

        QByteArray read;
        QVERIFY(!read_file_bytes(file, read, error));
        QCOMPARE(error, file + ":" + place + ": NUL byte: not a text file: '\\x00'");
        QVERIFY(read.isEmpty());

        // Opened in binary mode so that no bytes are translated and ftell gives a true byte
        // offset.
        std::FILE* in = std::fopen(QFile::encodeName(file).constData(), "rb");
        QVERIFY(in);
        QVERIFY(!read_stream_bytes(in, read, error));
        // Taken before the stream is closed: the bytes handed out so far, which may be 65536 at
        // most out of more than 8 million.
        const long consumed = std::ftell(in);
        std::fclose(in);
        QVERIFY2(consumed <= 1 << 16, qPrintable(QString::number(consumed)));
        // The stream reader names its source <stdin> whatever stream it is given, here one opened
        // on a file.
        QCOMPARE(error, "<stdin>:" + place + ": NUL byte: not a text file: '\\x00'");
        // Nothing is handed back, not even the good lines before the first NUL byte.
        QVERIFY(read.isEmpty());
    }
};

VELK_TEST(Test_point_reading)
#include "test_point_reading.moc"
