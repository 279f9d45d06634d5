// The points' file: saving, a failed save leaving the old file as it was,
// the file's form kept; the file and its mark in the title through undo and
// redo; the question before changed points are lost; the folder the file
// dialogs start in. The dialogs answer through the document's prompts,
// without a person.
#include "document_fixture.h"
#include "velk_test.h"

#include "app/settings.h"

#include <QClipboard>
#include <QDir>
#include <QUndoStack>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace app_test;

class Test_point_saving : public QObject, Document_fixture {
    Q_OBJECT

private slots:
    void init() { answer_prompts(); }
    void cleanup() { restore_prompts(); }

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
        QTest::newRow("save, undo, redo") << QStringList{"open a|a", "click|a*", "save|a", "undo|a*", "redo|a"};
        QTest::newRow("open, add, undo") << QStringList{"open a|a", "add b|a*", "undo|a", "redo|a*"};
        QTest::newRow("open, paste, undo") << QStringList{"open a|a", "paste b|a*", "undo|a"};
        QTest::newRow("new, undo, redo") << QStringList{"open a|a", "click|a*", "new|-", "undo|a*", "redo|-"};
        QTest::newRow("saved under a new name, the open undone")
            << QStringList{"open a|a", "open b|b", "save as c|c", "undo|a", "redo|c", "undo|a", "save|a"};
        QTest::newRow("untitled points saved, then opened over")
            << QStringList{"click|-*", "save as c|c", "open a|a", "undo|c", "click|c*", "undo|c"};
        QTest::newRow("saved while the open is undone")
            << QStringList{"open a|a", "open b|b", "undo|a", "click|a*", "save|a", "undo|a*", "undo|-"};
    }

    void undo_and_redo_keep_the_file()
    {
        QFETCH(QStringList, sequence);
        MyWindow w(500, 500);
        show_as_first_window(w);
        show_and_settle(w);
        const QMap<QString, QByteArray> files = {{"a", "x,y\n0,0\n1,1\n2,2\n"}, {"b", "x,y\n5,0\n6,-1\n7,-2\n"}};
        for (auto f = files.begin(); f != files.end(); ++f)
            QVERIFY(write_all(path(f.key() + ".csv"), f.value()));
        QSet<QString> saved;
        for (const QString& item : sequence) {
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
                point_edit::add_point(Point(-1, 3));
            } else if (what == "new") {
                choose(w, "&File", "&New");
            } else if (what == "undo" || what == "redo") {
                QAction* entry = menu(w, "&Edit")->actions().value(what == "undo" ? 0 : 1);
                QVERIFY2(entry->isEnabled(), qPrintable(item));
                entry->trigger();
            } else if (what == "save") {
                choose(w, "&File", "&Save Points");
                saved << title;
            } else if (what.startsWith("save as ")) {
                chosen << path(name + ".csv");
                choose(w, "&File", "Save Points &As...");
                saved << name;
            } else {
                QFAIL(qPrintable("no action " + what));
            }
            QCOMPARE(errors, QStringList());
            QVERIFY2(chosen.isEmpty(), qPrintable(item + ": a file dialog was not answered or not asked"));
            const QString file = title.section('*', 0, 0);
            const QString expected = file == "-" ? QString("Principal Component Analysis[*]")
                                                 : file + ".csv[*] - Principal Component Analysis";
            QCOMPARE(w.windowTitle(), expected);
            QVERIFY2(w.isWindowModified() == title.endsWith('*'), qPrintable(item));
            QCOMPARE(Point_document::instance().modified(), title.endsWith('*'));
            if (what.startsWith("save")) {
                // What was saved is what is shown.
                const QString shown = store_text();
                QVERIFY(w.open_files({path(file + ".csv")}, true));
                QCOMPARE(store_text(), shown + '|' + shown);
                point_undo_stack().undo();
                QCOMPARE(w.windowTitle(), expected);
                QVERIFY(!w.isWindowModified());
            }
        }
        for (auto f = files.begin(); f != files.end(); ++f)
            if (!saved.contains(f.key()))
                QCOMPARE(read_all(path(f.key() + ".csv")), f.value());
    }

    void save_writes_the_writers_bytes()
    {
        MyWindow w(500, 500);
        show_as_first_window(w);
        show_and_settle(w);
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
        const int save = int(Narrow_answer::save), save_as = int(Narrow_answer::save_as),
                  cancel = int(Narrow_answer::cancel);
        // Other columns are kept: the row read stays as it was, the new
        // point leaves them empty.
        const QByteArray export_ = "id,Name,x,y,weight\r\n1,a,1.50,2,0.5\r\n";
        const QByteArray exported = export_ + ",,3,4.5,1\r\n";
        QTest::newRow("other columns") << export_ << "" << cancel << "" << exported << QByteArray();
        // Comment lines are not: saving over the file asks.
        const QByteArray commented = "# from the lab\r\n" + export_;
        const QString commented_loses = "opened.csv: the comment lines";
        QTest::newRow("other columns and comments, cancelled")
            << commented << "" << cancel << commented_loses << commented << commented;
        QTest::newRow("other columns and comments, saved anyway")
            << commented << "" << save << commented_loses << exported << QByteArray();
        QTest::newRow("other columns and comments, saved elsewhere")
            << commented << "" << save_as << commented_loses << exported << commented;
        QTest::newRow("comments") << QByteArray("# from the lab\nx,y\n1,2\n") << "" << save
                                  << "opened.csv: the comment lines" << QByteArray("x,y\n1,2\n3,4.5\n") << QByteArray();
        QTest::newRow("semicolons, decimal commas")
            << QByteArray("x;y\n1,5;2\n") << "" << cancel << "" << QByteArray("x;y\n1,5;2\n3;4,5\n") << QByteArray();
        QTest::newRow("names of their own") << QByteArray("time,temperature\n1,2\n") << "" << cancel << ""
                                            << QByteArray("time,temperature\n1,2\n3,4.5\n") << QByteArray();
        QTest::newRow("CRLF, y first, no other columns")
            << QByteArray("\"Y\";\"X\"\r\n2;1\r\n") << "" << cancel << ""
            << QByteArray("\"Y\";\"X\"\r\n2;1\r\n4.5;3\r\n") << QByteArray();
        QTest::newRow("no header") << QByteArray("1 2\n") << "" << cancel << "" << QByteArray("1 2\n3 4.5\n")
                                   << QByteArray();
        QTest::newRow("as .tsv") << QByteArray("x,y\n1,2\n") << "s.tsv" << cancel << ""
                                 << QByteArray("x\ty\n1\t2\n3\t4.5\n") << QByteArray("x,y\n1,2\n");
        QTest::newRow("as .tsv, decimal commas") << QByteArray("a;b\r\n1,5;2\r\n") << "s.tsv" << cancel << ""
                                                 << QByteArray("a\tb\r\n1,5\t2\r\n3\t4,5\r\n") << QByteArray();
        QTest::newRow("as .csv from tabs")
            << QByteArray("x\ty\n1\t2\n") << "s.csv" << cancel << "" << QByteArray("x,y\n1,2\n3,4.5\n") << QByteArray();
        QTest::newRow("as .csv keeps semicolons") << QByteArray("x;y\n1,5;2\n") << "s.csv" << cancel << ""
                                                  << QByteArray("x;y\n1,5;2\n3;4,5\n") << QByteArray();
        QTest::newRow("as another name keeps what it can") << export_ << "s.txt" << cancel << "" << exported << export_;
        QTest::newRow("as another delimiter keeps x, y and the weights")
            << export_ << "s.tsv" << cancel << "" << QByteArray("x\ty\tweight\r\n1.5\t2\t0.5\r\n3\t4.5\t1\r\n")
            << export_;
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
        QFile::remove(file);
        QFile::remove(path("s.tsv"));
        // The files whose header names no x and y take the first two
        // columns in the import dialog, when they are opened and again.
        column_answers << ""
                       << "";
        if (!opened.isEmpty()) {
            QVERIFY(write_all(file, opened));
            QVERIFY(w.open_files({file}, false));
        }
        point_edit::add_point(Point(3, 4.5));
        narrow_answers << Narrow_answer(answer);
        const QString elsewhere = path("elsewhere.csv");
        QFile::remove(elsewhere);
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
        QCOMPARE(narrowed, asked.isEmpty() ? QStringList() : QStringList{asked});
        QCOMPARE(saved, answer != int(Narrow_answer::cancel) || asked.isEmpty());
        const QString target = !save_as.isEmpty()                      ? path(save_as)
                               : answer == int(Narrow_answer::save_as) ? elsewhere
                                                                       : file;
        QCOMPARE(read_all(target), written);
        if (!original.isEmpty())
            QCOMPARE(read_all(file), original);
        if (saved)
            QCOMPARE(Point_document::instance().file(), QFileInfo(target).absoluteFilePath());

        // What was saved reads back as the same points, and saving again
        // asks nothing.
        if (saved) {
            const QString before = store_text();
            QVERIFY(w.open_files({target}, false));
            QCOMPARE(store_text(), before);
            QVERIFY(Point_document::instance().save_or_ask(&w));
            QCOMPARE(narrowed.size(), asked.isEmpty() ? 0 : 1);
            QCOMPARE(read_all(target), written);
        }
    }

    // Open, leave points out, save, open again: the same points left out,
    // the other columns intact, every row that did not change byte for
    // byte; then edits: a moved point keeps its other fields, a deleted one
    // goes, a new one leaves them empty, one brought back is marked so.
    void excluded_points_are_saved_with_the_other_columns()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        const QString file = path("lab.csv");
        const QByteArray text = "id,x,y,note\n1,1.50,2,a\n2,3,+4,\"b, c\"\n3,5,6e0,c\n4,7,8,d\n";
        QVERIFY(write_all(file, text));
        QVERIFY(w.open_files({file}, false));
        QCOMPARE(store_text(), QString("1.5 2|3 4|5 6|7 8"));
        QVERIFY(point_edit::exclude_points({1}));
        QCOMPARE(excluded_text(), QString("3 4"));
        QVERIFY(w.isWindowModified());

        QVERIFY(Point_document::instance().save_or_ask(&w));
        QCOMPARE(narrowed, QStringList());
        const QByteArray saved = "id,x,y,note,excluded\n1,1.50,2,a,0\n2,3,+4,\"b, c\",1\n3,5,6e0,c,0\n4,7,8,d,0\n";
        QCOMPARE(read_all(file), saved);
        QVERIFY(!w.isWindowModified());

        QVERIFY(w.open_files({file}, false));
        QCOMPARE(store_text(), QString("1.5 2|5 6|7 8"));
        QCOMPARE(excluded_text(), QString("3 4"));
        QVERIFY(Point_document::instance().save_or_ask(&w));
        QCOMPARE(read_all(file), saved);

        QVERIFY(point_edit::move_point(1, Point(5.5, 6)));
        QVERIFY(point_edit::delete_point(2));
        point_edit::add_point(Point(9, 10));
        QVERIFY(point_edit::include_points({0}));
        QCOMPARE(store_text(), QString("1.5 2|3 4|5.5 6|9 10"));
        QVERIFY(Point_document::instance().save_or_ask(&w));
        QCOMPARE(read_all(file), QByteArray("id,x,y,note,excluded\n1,1.50,2,a,0\n2,3,+4,\"b, c\",0\n3,5.5,6e0,c,0\n"
                                            ",9,10,,0\n"));
        QVERIFY(w.open_files({file}, false));
        QCOMPARE(store_text(), QString("1.5 2|3 4|5.5 6|9 10"));
        QCOMPARE(excluded_text(), QString());
    }

    // The column choice made for a file stays its choice after a save that
    // adds the excluded column to its header: opened again, the import
    // dialog offers the columns chosen, and the new column is read as the
    // points left out.
    void the_column_choice_outlives_the_saved_header()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        const QString file = path("lab.csv");
        QVERIFY(write_all(file, "id,time,temp\n1,0.5,20\n2,1,21\n3,1.5,23\n"));
        column_answers << "x=2 y=3";
        QVERIFY(w.open_files({file}, false));
        QCOMPARE(store_text(), QString("0.5 20|1 21|1.5 23"));
        QVERIFY(point_edit::exclude_points({0}));
        QVERIFY(Point_document::instance().save_or_ask(&w));
        QCOMPARE(read_all(file), QByteArray("id,time,temp,excluded\n1,0.5,20,1\n2,1,21,0\n3,1.5,23,0\n"));

        column_answers << ""; // the choice offered, as it is
        QVERIFY(w.open_files({file}, false));
        QCOMPARE(column_questions.size(), 2);
        QCOMPARE(column_questions[1], QString("lab.csv: x=2 y=3"));
        QCOMPARE(store_text(), QString("1 21|1.5 23"));
        QCOMPARE(excluded_text(), QString("0.5 20"));
    }

    // A file saved back by its rows, after one edit: what did not change
    // stays byte for byte (odd number forms, quotes, blanks, line ends, a
    // byte-order mark), what changed is written in the file's own form.
    void rows_are_written_back_data()
    {
        QTest::addColumn<QByteArray>("opened");
        QTest::addColumn<QString>("answer"); // to the import dialog, if asked
        QTest::addColumn<QString>("edit");   // "none", "exclude I", "move I X Y", "delete I", "add X Y"
        QTest::addColumn<QByteArray>("written");
        const QByteArray bom = "\xEF\xBB\xBF";
        QTest::newRow("unchanged") << bom + "id;x;y\r\n1;1,50;+2\r\n2;3e0;\"4\"\r\n"
                                   << ""
                                   << "none" << bom + "id;x;y\r\n1;1,50;+2\r\n2;3e0;\"4\"\r\n";
        QTest::newRow("no header, a byte-order mark, one left out")
            << bom + "1,2,a\n3,4,b\n"
            << "x=1 y=2"
            << "exclude 1" << bom + "x,y,,excluded\n1,2,a,0\n3,4,b,1\n";
        QTest::newRow("blanks, moved") << QByteArray("x  y  label\n1  2  a\n3  4  b\n") << ""
                                       << "move 1 5 6" << QByteArray("x  y  label\n1  2  a\n5  6  b\n");
        QTest::newRow("quotes, deleted") << QByteArray("\"x\",\"y\",\"n\"\n\"1\",\"2\",\"a,b\"\n3,4,c\n") << ""
                                         << "delete 0" << QByteArray("\"x\",\"y\",\"n\"\n3,4,c\n");
        QTest::newRow("quotes, added") << QByteArray("\"x\",\"y\",\"n\"\n\"1\",\"2\",\"a,b\"\n") << ""
                                       << "add 7 8" << QByteArray("\"x\",\"y\",\"n\"\n\"1\",\"2\",\"a,b\"\n7,8,\n");
        QTest::newRow("decimal commas, a weight, moved")
            << QByteArray("x;y;weight\n1,5;2;3\n4;5;1\n") << ""
            << "move 0 2.25 2" << QByteArray("x;y;weight\n2,25;2;3\n4;5;1\n");
        QTest::newRow("chosen columns, moved") << QByteArray("time\ttemp\tid\n1\t2\ta\n") << "x=2 y=1"
                                               << "move 0 20 10" << QByteArray("time\ttemp\tid\n10\t20\ta\n");
    }

    void rows_are_written_back()
    {
        QFETCH(QByteArray, opened);
        QFETCH(QString, answer);
        QFETCH(QString, edit);
        QFETCH(QByteArray, written);
        const QString file = path("rows.csv");
        QVERIFY(write_all(file, opened));
        column_answers << answer;
        QVERIFY(Point_document::instance().load(nullptr, {file}, false));
        const QStringList e = edit.split(' ');
        if (e[0] == "exclude")
            QVERIFY(point_edit::exclude_points({e[1].toULongLong()}));
        else if (e[0] == "move")
            QVERIFY(point_edit::move_point(e[1].toULongLong(), Point(e[2].toDouble(), e[3].toDouble())));
        else if (e[0] == "delete")
            QVERIFY(point_edit::delete_point(e[1].toULongLong()));
        else if (e[0] == "add")
            point_edit::add_point(Point(e[1].toDouble(), e[2].toDouble()));
        QVERIFY(Point_document::instance().save_or_ask(nullptr));
        QCOMPARE(errors, QStringList());
        QCOMPARE(narrowed, QStringList());
        QCOMPARE(read_all(file), written);
    }

    // Every kind of edit, then each undone: the file saved after the last
    // undo is the file opened, byte for byte, and saved after the redos it
    // is the file saved after the edits.
    void edits_undone_save_the_file_as_it_was()
    {
        const QString file = path("lab.csv");
        const QByteArray text = "Nr;\"Name; kurz\";X (mm);Y (mm);weight\r\n1;\"A \"\"1\"\"\";1,50;2,0;2\r\n"
                                "2;B;3;+4,25;1\r\n3;\"C;D\";5;6e0;0,5\r\n4;;7;8;1\r\n";
        QVERIFY(write_all(file, text));
        column_answers << "x=3 y=4 weight=5";
        QVERIFY(Point_document::instance().load(nullptr, {file}, false));
        QCOMPARE(store_text(), QString("1.5 2|3 4.25|5 6|7 8"));
        QVERIFY(point_edit::move_point(0, Point(1.25, 2)));
        point_edit::add_point(Point(9, 10));
        QVERIFY(point_edit::delete_point(1));
        QVERIFY(point_edit::exclude_points({1}));
        QVERIFY(Point_document::instance().save_or_ask(nullptr));
        QCOMPARE(errors, QStringList());
        const QByteArray edited = read_all(file);
        QCOMPARE(edited,
                 QByteArray("Nr;\"Name; kurz\";X (mm);Y (mm);weight;excluded\r\n1;\"A \"\"1\"\"\";1,25;2,0;2;0\r\n"
                            "3;\"C;D\";5;6e0;0,5;1\r\n4;;7;8;1;0\r\n;;9;10;1;0\r\n"));
        const int steps = point_undo_stack().index();
        while (point_undo_stack().canUndo() && point_undo_stack().index() > steps - 4)
            point_undo_stack().undo();
        QCOMPARE(store_text(), QString("1.5 2|3 4.25|5 6|7 8"));
        QVERIFY(Point_document::instance().save_or_ask(nullptr));
        QCOMPARE(errors, QStringList());
        QCOMPARE(read_all(file), text);
        while (point_undo_stack().canRedo())
            point_undo_stack().redo();
        QVERIFY(Point_document::instance().save_or_ask(nullptr));
        QCOMPARE(read_all(file), edited);
    }

    // A file longer than the blocks it is read in, its lines across their
    // borders, is written back by its rows: every line but the one moved as
    // it stood.
    void a_long_file_is_written_back_by_its_rows()
    {
        QByteArray text = "\xEF\xBB\xBFid,x,y,note\r\n";
        for (int i = 0; i < 20000; ++i)
            text += QByteArray::number(i) + ',' + QByteArray::number(i * 0.25) + ",0" + QByteArray::number(i % 7)
                    + ",\"" + QByteArray(i % 13, 'n') + "\"\r\n";
        QVERIFY(text.size() > 4 * (1 << 16));
        const QString file = path("long.csv");
        QVERIFY(write_all(file, text));
        QVERIFY(Point_document::instance().load(nullptr, {file}, false));
        QCOMPARE(point_store.size(), std::size_t(20000));
        QVERIFY(Point_document::instance().save_or_ask(nullptr));
        QCOMPARE(read_all(file), text);
        QVERIFY(point_edit::move_point(12345, Point(-1, -2)));
        QVERIFY(Point_document::instance().save_or_ask(nullptr));
        const QByteArray before = "\r\n12345,3086.25,";
        const qsizetype at = text.indexOf(before);
        QVERIFY(at > 0);
        const qsizetype y_end = text.indexOf(',', at + before.size());
        QByteArray expected = text;
        expected.replace(at + 2, y_end - at - 2, "12345,-1,-2");
        QCOMPARE(read_all(file), expected);
    }

    // Saved under another name, the points of a file with comment lines are
    // saved there again without a question: that file has none.
    void comments_are_asked_for_only_where_they_are()
    {
        QVERIFY(write_all(path("lab.csv"), "# from the lab\nid,x,y\n1,2,3\n"));
        QVERIFY(Point_document::instance().load(nullptr, {path("lab.csv")}, false));
        narrow_answers << Narrow_answer::cancel;
        QVERIFY(!Point_document::instance().save_or_ask(nullptr));
        QCOMPARE(narrowed, QStringList{"lab.csv: the comment lines"});
        chosen << path("copy.csv");
        QVERIFY(Point_document::instance().save_as(nullptr));
        point_edit::add_point(Point(4, 5));
        QVERIFY(Point_document::instance().save_or_ask(nullptr));
        QCOMPARE(narrowed.size(), 1);
        QCOMPARE(read_all(path("copy.csv")), QByteArray("id,x,y\n1,2,3\n,4,5\n"));
    }

    // Rows skipped when the file was read are not in the points: saving over
    // the file asks before they go.
    void skipped_rows_are_asked_for_data()
    {
        QTest::addColumn<QByteArray>("opened");
        QTest::addColumn<QString>("asked");
        QTest::newRow("x and y") << QByteArray("x,y\n1,2\nq,3\n4,5\n") << "f.csv: the row that did not read";
        QTest::newRow("other columns, comments") << QByteArray("# lab\nid,x,y\n1,1,2\n2,q,3\n3,4,r\n4,5,6\n")
                                                 << "f.csv: the 2 rows that did not read and the comment lines";
    }

    void skipped_rows_are_asked_for()
    {
        QFETCH(QByteArray, opened);
        QFETCH(QString, asked);
        QVERIFY(write_all(path("f.csv"), opened));
        column_answers << "skip";
        QVERIFY(Point_document::instance().load(nullptr, {path("f.csv")}, false));
        QCOMPARE(notes.size(), 1);
        narrow_answers << Narrow_answer::cancel;
        QVERIFY(!Point_document::instance().save_or_ask(nullptr));
        QCOMPARE(narrowed, QStringList{asked});
        QCOMPARE(read_all(path("f.csv")), opened);
    }

    // Points all left out of the fit are still points to lose and to save.
    void points_left_out_are_points_to_lose()
    {
        set_store("1 2|3 4");
        point_undo_stack().setClean();
        point_edit::saved_as({});
        QVERIFY(point_edit::exclude_points({0, 1}));
        QVERIFY(point_store.empty());
        QVERIFY(Point_document::instance().modified());
        QVERIFY(!Point_document::instance().confirm_discard(nullptr));
        QCOMPARE(questions, 1);
        chosen << path("left out.csv");
        QVERIFY(Point_document::instance().save_as(nullptr));
        QCOMPARE(read_all(path("left out.csv")), QByteArray("x,y,excluded\n1,2,1\n3,4,1\n"));
        QVERIFY(!Point_document::instance().modified());
    }

    // Points of no file, some left out or weighted, get a file of their
    // own with the columns they need; a file with weights keeps them.
    void columns_the_points_need_are_written_data()
    {
        QTest::addColumn<QByteArray>("opened"); // empty: the points typed
        QTest::addColumn<QString>("save_as");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("typed, one left out") << QByteArray() << "new.csv" << QByteArray("x,y,excluded\n1,2,0\n3,4,1\n");
        QTest::newRow("typed, one left out, as .tsv")
            << QByteArray() << "new.tsv" << QByteArray("x\ty\texcluded\n1\t2\t0\n3\t4\t1\n");
        QTest::newRow("weights, one left out") << QByteArray("x;y;weight\n1;2;0,5\n3;4;2\n") << "new.csv"
                                               << QByteArray("x;y;weight;excluded\n1;2;0,5;0\n3;4;2;1\n");
        QTest::newRow("weights and other columns, one left out, as .tsv")
            << QByteArray("id,x,y,weight\n7,1,2,0.5\n8,3,4,2\n") << "new.tsv"
            << QByteArray("x\ty\tweight\texcluded\n1\t2\t0.5\t0\n3\t4\t2\t1\n");
        QTest::newRow("weights and an excluded column")
            << QByteArray("x,y,weight,excluded\n1,2,0.5,0\n3,4,2,0\n") << "new.csv"
            << QByteArray("x,y,weight,excluded\n1,2,0.5,0\n3,4,2,1\n");
    }

    void columns_the_points_need_are_written()
    {
        QFETCH(QByteArray, opened);
        QFETCH(QString, save_as);
        QFETCH(QByteArray, written);
        MyWindow w(500, 500);
        show_and_settle(w);
        if (opened.isEmpty()) {
            set_store("1 2|3 4");
        } else {
            QVERIFY(write_all(path("opened.csv"), opened));
            QVERIFY(w.open_files({path("opened.csv")}, false));
        }
        QVERIFY(point_edit::exclude_points({1}));
        chosen << path(save_as);
        QVERIFY(Point_document::instance().save_as(&w));
        QCOMPARE(errors, QStringList());
        QCOMPARE(read_all(path(save_as)), written);
        const QString points = store_text(), left_out = excluded_text(), extras = extras_text();
        QVERIFY(w.open_files({path(save_as)}, false));
        QCOMPARE(store_text(), points);
        QCOMPARE(excluded_text(), left_out);
        QCOMPARE(extras_text(), extras);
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
        QTemporaryDir here;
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
        point_edit::replace_points(std::move(many), "test");

        // A full disk for the file itself: writes beyond 100 bytes fail.
        rlimit saved{};
        const bool limit = target == "old.csv";
        if (limit) {
            std::signal(SIGXFSZ, SIG_IGN);
            getrlimit(RLIMIT_FSIZE, &saved);
            rlimit small = saved;
            small.rlim_cur = 100;
            setrlimit(RLIMIT_FSIZE, &small);
        }
        const bool saved_ok = Point_document::instance().save(&w, file);
        if (limit) {
            setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, SIG_DFL);
        }
        QVERIFY(!saved_ok);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(message), qPrintable(errors.first()));
        QCOMPARE(read_all(here.filePath("old.csv")), old);
        QCOMPARE(QDir(here.path()).entryList(QDir::Files), QStringList{"old.csv"}); // no temporary left
        struct stat st;
        QVERIFY(::stat("/dev/full", &st) == 0 && S_ISCHR(st.st_mode));
        if (target == "points.fifo")
            QVERIFY(::stat(QFile::encodeName(file).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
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
        auto* w = new MyWindow(500, 500);
        show_as_first_window(*w);
        show_and_settle(*w);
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
        if (how == "quit")
            QCOMPARE(layer_windows().size() == 1 && layer_windows().first()->isVisible(), !closed);
        if (answer == int(Discard_answer::save))
            QCOMPARE(read_all(path("start.csv")).count('\n'), 203);
        delete w;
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
        QTest::newRow("its folder removed since") << "gone/file.csv" << true << "last";
    }

    void dialogs_start_in_the_documents_folder()
    {
        QFETCH(QString, document);
        QFETCH(bool, folder_gone);
        QFETCH(QString, start);
        QTemporaryDir last;
        remember_folder(last.filePath("any.csv"));
        QCOMPARE(last_folder(), last.path());
        MyWindow w(500, 500);
        show_and_settle(w);
        QString folder;
        if (!document.isEmpty()) {
            folder = path(document.section('/', 0, 0));
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(write_all(path(document), "x,y\n1,2\n"));
            QVERIFY(w.open_files({path(document)}, false)); // as "pca_demo dir/file.csv" does
            if (folder_gone)
                QVERIFY(QDir(folder).removeRecursively());
        }
        choose(w, "&File", "&Open Points...");
        choose(w, "&File", "A&dd Points from File...");
        choose(w, "&File", "Save Points &As...");
        choose(w, "&File", "&Export Picture...");
        const QString expected = start == "last" ? last.path() : QFileInfo(folder).absoluteFilePath();
        QCOMPARE(folders, QStringList(4, expected));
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
        QVERIFY(layer.isWindowModified());
        QVERIFY(write_all(path("t.csv"), "1,2\n"));
        QVERIFY(w.open_files({path("t.csv")}, false));
        QCOMPARE(w.windowTitle(), QString("t.csv[*] - Principal Component Analysis"));
        QVERIFY(!w.isWindowModified());
        QVERIFY(!layer.isWindowModified());
        choose(w, "&File", "&New");
        QCOMPARE(w.windowTitle(), QString("Principal Component Analysis[*]"));
        QVERIFY(!w.isWindowModified());
        choose(layer, "&Draw", "&Generate points");
        QVERIFY(w.isWindowModified());
        QVERIFY(layer.isWindowModified());
    }
};

VELK_TEST(Test_point_saving)
#include "test_point_saving.moc"
