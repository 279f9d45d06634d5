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
        // Undoing the second open brings back the name a together with its points, so Save goes to
        // a.csv and b.csv keeps its bytes.
        QTest::newRow("open, open, undo, save") << QStringList{"open a|a", "open b|b", "undo|a", "save|a"};
        QTest::newRow("open, open, undo, redo, save")
            << QStringList{"open a|a", "open b|b", "undo|a", "redo|b", "click|b*", "save|b"};
        // After the save a.csv holds the clicked point too, so undoing the click makes the points
        // differ from the file, and the redo makes them match again.
        QTest::newRow("save, undo, redo") << QStringList{"open a|a", "click|a*", "save|a", "undo|a*", "redo|a"};
        QTest::newRow("open, add, undo") << QStringList{"open a|a", "add b|a*", "undo|a", "redo|a*"};
        QTest::newRow("open, paste, undo") << QStringList{"open a|a", "paste b|a*", "undo|a"};
        QTest::newRow("new, undo, redo") << QStringList{"open a|a", "click|a*", "new|-", "undo|a*", "redo|-"};
        // Saving as c ties the points opened from b to c, so the redo names c and not b. The step
        // before still belongs to a, and the last save goes there.
        QTest::newRow("saved under a new name, the open undone")
            << QStringList{"open a|a", "open b|b", "save as c|c", "undo|a", "redo|c", "undo|a", "save|a"};
        // The undo after the open has to find c, the name given by the save, and not the untitled
        // state in which the click was made.
        QTest::newRow("untitled points saved, then opened over")
            << QStringList{"click|-*", "save as c|c", "open a|a", "undo|c", "click|c*", "undo|c"};
        // The save puts the clicked point into a.csv. The first undo then leaves points that
        // differ from the file, and the second takes back the open of a itself, which leaves no
        // file and no mark.
        QTest::newRow("saved while the open is undone")
            << QStringList{"open a|a", "open b|b", "undo|a", "click|a*", "save|a", "undo|a*", "undo|-"};
    }

    void undo_and_redo_keep_the_file()
    {
        QFETCH(QStringList, sequence);
        MyWindow w(500, 500);
        show_as_first_window(w);
        show_and_settle(w);
        // The same bytes serve as file content, as text to paste, and at the end as the measure
        // for files that were never saved to.
        const QMap<QString, QByteArray> files = {{"a", "x,y\n0,0\n1,1\n2,2\n"}, {"b", "x,y\n5,0\n6,-1\n7,-2\n"}};
        for (auto f = files.begin(); f != files.end(); ++f)
            QVERIFY(write_all(path(f.key() + ".csv"), f.value()));
        QSet<QString> saved;
        for (const QString& item : sequence) {
            const QString what = item.section('|', 0, 0), title = item.section('|', 1, 1);
            // The last word is the file's name: "save as c" gives c. For steps of one word such as
            // "undo" it goes unused.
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
                // Undo and Redo are found by their place as the first two entries of the Edit
                // menu, so an entry put before them would break this test.
                QAction* entry = menu(w, "&Edit")->actions().value(what == "undo" ? 0 : 1);
                QVERIFY2(entry->isEnabled(), qPrintable(item));
                entry->trigger();
            } else if (what == "save") {
                choose(w, "&File", "&Save Points");
                // The expected title after a save carries no star, so it is the bare name of the
                // file written to.
                saved << title;
            } else if (what.startsWith("save as ")) {
                chosen << path(name + ".csv");
                choose(w, "&File", "Save Points &As...");
                saved << name;
            } else {
                QFAIL(qPrintable("no action " + what));
            }
            QCOMPARE(errors, QStringList());
            // A name left in the queue would answer the next file dialog of the sequence and mix
            // up the later steps.
            QVERIFY2(chosen.isEmpty(), qPrintable(item + ": a file dialog was not answered or not asked"));
            // The part before the star is the name: "a*" gives a, and "-*" gives "-", for which
            // the title has no file name in front.
            const QString file = title.section('*', 0, 0);
            const QString expected = file == "-" ? QString("Principal Component Analysis[*]")
                                                 : file + ".csv[*] - Principal Component Analysis";
            QCOMPARE(w.windowTitle(), expected);
            QVERIFY2(w.isWindowModified() == title.endsWith('*'), qPrintable(item));
            // The window and the document each report the mark, and the two have to agree.
            QCOMPARE(Point_document::instance().modified(), title.endsWith('*'));
            if (what.startsWith("save")) {
                // What was saved is what is shown.
                const QString shown = store_text();
                // The saved file is added to the points it came from, so the store must hold the
                // same list twice over. The undo takes the copy away again. Because the add drops
                // whatever could still be redone, a row cannot redo, after a save, a step that was
                // undone before it.
                QVERIFY(w.open_files({path(file + ".csv")}, true));
                QCOMPARE(store_text(), shown + '|' + shown);
                point_undo_stack().undo();
                QCOMPARE(w.windowTitle(), expected);
                QVERIFY(!w.isWindowModified());
            }
        }
        // A save that went to the wrong file shows up here, even if the title was right
        // throughout.
        for (auto f = files.begin(); f != files.end(); ++f)
            if (!saved.contains(f.key()))
                QCOMPARE(read_all(path(f.key() + ".csv")), f.value());
    }

    void save_writes_the_writers_bytes()
    {
        MyWindow w(500, 500);
        show_as_first_window(w);
        show_and_settle(w);
        // These values are easily lost in text: the sign of negative zero, a number below the
        // smallest normal double, and the largest finite double.
        set_store("0.1 -0|1e-310 1.7976931348623157e+308|-3 2.5");
        const QString file = path("saved.csv");

        chosen << file;
        choose(w, "&File", "&Save Points"); // no file yet: asks for one
        QCOMPARE(errors, QStringList());
        // Points without a file of their own are written with the header x,y, commas and plain
        // line feeds, each number in a short form that still reads back as the same value.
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
        // Opening replaces the points, so the comparison below is with what was read from the file
        // and not with what was still in memory.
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

    void failed_save_keeps_the_old_file_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        // The words after the colon here and in the size limit row are the system's own texts for
        // the errors ENOENT and EFBIG.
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
        Point_list many;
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
        // The answer cancel would keep the window open if it were used, so the close succeeds only
        // when nothing is asked.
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
        // Visibility is read after the window was closed, so the object has to outlast its closing
        // and is deleted by hand at the end.
        auto* w = new MyWindow(500, 500);
        show_as_first_window(*w);
        show_and_settle(*w);
        // With a second window open the points would still be on show, yet closing the first one
        // has to ask all the same.
        choose(*w, "&File", "New &Window");
        QCOMPARE(layer_windows().size(), 1);
        QVERIFY(write_all(path("start.csv"), "x,y\n1,2\n3,4\n"));
        // Opening a file gives an unmarked state, from which the rows without a change can close
        // unasked.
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
        // Quit concerns both windows: after a cancel the second must still be there and visible,
        // after a discard it must not.
        if (how == "quit")
            QCOMPARE(layer_windows().size() == 1 && layer_windows().first()->isVisible(), !closed);
        // Each line ends in one line feed, so 203 of them are the header and 202 points, against
        // two points in the file at the start.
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
        // A folder that no longer exists cannot be shown, so the dialogs fall back to the last
        // folder used.
        QTest::newRow("its folder removed since") << "gone/file.csv" << true << "last";
    }

    void dialogs_start_in_the_documents_folder()
    {
        QFETCH(QString, document);
        QFETCH(bool, folder_gone);
        QFETCH(QString, start);
        QTemporaryDir last;
        // The function takes the path of a file and keeps its folder, as the next line checks; the
        // file itself need not exist.
        remember_folder(last.filePath("any.csv"));
        QCOMPARE(last_folder(), last.path());
        MyWindow w(500, 500);
        show_and_settle(w);
        QString folder;
        if (!document.isEmpty()) {
            folder = path(document.section('/', 0, 0));
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(write_all(path(document), "x,y\n1,2\n"));
            // Opening without a dialog must not count as using a folder: in the row whose folder
            // is removed, the dialogs still have to start in `last`.
            QVERIFY(w.open_files({path(document)}, false)); // as "pca_demo dir/file.csv" does
            if (folder_gone)
                QVERIFY(QDir(folder).removeRecursively());
        }
        // No file name is queued for these four dialogs. What counts is the folder each one is
        // asked to start in, recorded in `folders`, one entry per dialog.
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
        // The second window shows the same shared points, so each change below is checked on both
        // windows, whichever of them it was made in.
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
        // New drops the file's name from the title and leaves no mark, as if nothing had been
        // opened.
        choose(w, "&File", "&New");
        QCOMPARE(w.windowTitle(), QString("Principal Component Analysis[*]"));
        QVERIFY(!w.isWindowModified());
        // This time the change comes from the second window, and the first has to be marked too.
        choose(layer, "&Draw", "&Generate points");
        QVERIFY(w.isWindowModified());
        QVERIFY(layer.isWindowModified());
    }
};

VELK_TEST(Test_point_saving)
#include "test_point_saving.moc"
