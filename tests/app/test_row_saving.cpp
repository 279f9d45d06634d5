// Saving an opened file by its rows: the columns besides x and y, the
// points left out of the fit, the file's delimiter and decimal mark kept,
// rows that did not change byte for byte; what a save cannot keep asked
// for first. The dialogs answer through the document's prompts, without a
// person.
#include "document_fixture.h"
#include "velk_test.h"

#include <QUndoStack>
#include <QtTest>

using namespace app_test;

class Test_row_saving : public QObject, Document_fixture {
    Q_OBJECT

private slots:
    void init() { answer_prompts(); }
    void cleanup() { restore_prompts(); }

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
        QTest::newRow("uncertainties and correlations, one left out, as .tsv")
            << QByteArray("id,x,y,sx,sy,rxy\n7,1,2,0.1,0.2,0.5\n8,3,4,0.1,0.2,-1\n") << "new.tsv"
            << QByteArray("x\ty\tsx\tsy\trxy\texcluded\n1\t2\t0.1\t0.2\t0.5\t0\n3\t4\t0.1\t0.2\t-1\t1\n");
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
};

VELK_TEST(Test_row_saving)
#include "test_row_saving.moc"
