// The files of the command line read ahead (app/early_read.h): the window's
// Open that takes what was read leaves the store, the document, the view and
// the fit exactly as an Open that reads the files itself, and shows the same
// messages and dialogs; a file that changed since it was read ahead is read
// again; the progress dialog of a long read still cancels it; View All's box
// walked in the store's copy is the one walked in the list.
#include "document_fixture.h"
#include "velk_test.h"

#include "app/early_read.h"
#include "app/point_file_io.h"
#include "app/store_cache.h"
#include "app/view_all_box.h"

#include <QProgressDialog>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>

using namespace app_test;

namespace {

// A double's bits, so that -0 is not 0 and a last bit counts.
QString bits(double v)
{
    std::uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    return QString::number(u, 16);
}

// Everything an Open leaves: the points, their extras and rows, the
// excluded points, the source kept for Save, the document's file and
// step, and the fit, to the bit.
QString store_state()
{
    QStringList out;
    out << "points " + store_text() << "excluded " + excluded_text() << "extras " + extras_text();
    QStringList rows;
    for_each_data_point([&](const Point&, const Point_extra& e, bool excluded) {
        rows << QString("%1%2").arg(e.row == no_row ? QString("-") : QString::number(e.row), excluded ? "x" : "");
    });
    out << "rows " + rows.join(' ');
    if (point_source) {
        QStringList source;
        for (const Source_row& r : point_source->rows)
            source
                << QString("%1+%2 %3 %4%5").arg(r.offset).arg(r.size).arg(bits(r.x), bits(r.y), r.excluded ? " x" : "");
        out << "source " + QString::fromStdString(point_source->text) + " | " + source.join(',') + " | "
                   + QString::fromStdString(point_source->format.header_line);
    } else {
        out << "no source";
    }
    out << "file " + Point_document::instance().file() << "step " + point_undo_stack().undoText()
        << QString("steps %1").arg(point_undo_stack().count());
    const Fit_stats& s = Store_cache::shared().statistics();
    out << QString("fit %1 %2 %3 %4 %5")
               .arg(s.n)
               .arg(bits(s.line.a()), bits(s.line.b()), bits(s.line.c()), bits(s.centroid.x()));
    return out.join('\n');
}

QString view_of(MyWindow& w)
{
    VELK::Qt_widget* c = w.get_canvas();
    return QStringList{bits(c->x_min()), bits(c->x_max()), bits(c->y_min()), bits(c->y_max())}.join(' ');
}

} // namespace

class Test_early_read : public QObject, Document_fixture {
    Q_OBJECT

    // What an Open of names (files of the test's folder) left, with the
    // messages and dialogs it showed; with early, the files were read
    // ahead first (and, with wait, that read had ended before the Open).
    QString open(const QStringList& names, const QStringList& dialog_answers, bool early, bool wait, std::size_t* taken)
    {
        answer_prompts();
        column_answers = dialog_answers;
        set_store("5 6|7 8");
        QStringList files;
        for (const QString& n : names)
            files << path(n);
        MyWindow w(500, 500);
        show_and_settle(w);
        bool opened;
        if (early) {
            Early_read ahead(files);
            if (wait)
                ahead.wait_until_read();
            opened = w.open_files(files, false);
            *taken = ahead.taken();
        } else {
            opened = w.open_files(files, false);
        }
        return QString("opened %1\n").arg(opened) + store_state() + "\nview " + view_of(w) + "\nerrors "
               + errors.join("//") + "\ncolumns " + column_questions.join("//") + "\nnotes " + notes.join("//");
    }

private slots:
    void init() { answer_prompts(); }
    void cleanup() { restore_prompts(); }

    void open_takes_the_read_as_it_reads_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("contents");
        QTest::addColumn<QStringList>("dialog"); // the import dialog's, in turn
        QTest::addColumn<int>("taken");
        QTest::newRow("x and y") << QStringList{"a.csv"} << QStringList{"x,y\n1,2\n3.5,-0\n-0,4\n"} << QStringList{}
                                 << 1;
        QTest::newRow("extras, excluded points and other columns: the source kept")
            << QStringList{"a.csv"}
            << QStringList{"id,x,y,weight,sx,excluded\nq,1,2,3,0.1,0\nr,4,5,1,0.2,1\ns,6,7,2,0.3,0\n"} << QStringList{}
            << 1;
        QTest::newRow("several files: no source")
            << QStringList{"a.csv", "b.csv", "c.tsv"}
            << QStringList{"x,y\n1,2\n", "x,y,weight\n3,4,2\n5,6,1\n", "x\ty\texcluded\n7\t8\t1\n9\t10\t0\n"}
            << QStringList{} << 3;
        QTest::newRow("the columns chosen in the import dialog")
            << QStringList{"a.csv"} << QStringList{"a;b;c\n1;2;3\n4;5;6\n"} << QStringList{"x=2 y=3"} << 0;
        QTest::newRow("the import dialog cancelled")
            << QStringList{"a.csv"} << QStringList{"a;b;c\n1;2;3\n4;5;6\n"} << QStringList{"cancel"} << 0;
        QTest::newRow("one file of two chosen in the dialog")
            << QStringList{"a.csv", "b.csv"} << QStringList{"x,y\n1,2\n", "a;b;c\n1;2;3\n"} << QStringList{"x=3 y=2"}
            << 1;
        QTest::newRow("an error: nothing read")
            << QStringList{"a.csv"} << QStringList{"x,y\n1,2\n3,q\n5,6\n"} << QStringList{} << 0;
        QTest::newRow("every row fails: the dialog offered again")
            << QStringList{"a.csv"} << QStringList{"x,y\n1,a\n2,b\n"} << QStringList{"cancel"} << 0;
        QTest::newRow("one bad file of two: nothing half loaded")
            << QStringList{"a.csv", "b.csv"} << QStringList{"x,y\n1,2\n3,4\n", "x,y\n1,2\n3\n"} << QStringList{} << 1;
        QTest::newRow("a missing file") << QStringList{"a.csv", "none.csv"} << QStringList{"x,y\n1,2\n"}
                                        << QStringList{} << 1;
        QTest::newRow("a NUL byte") << QStringList{"a.csv"} << QStringList{QString("x,y\n1,2\n3") + QChar(0) + ",4\n"}
                                    << QStringList{} << 0;
        QTest::newRow("the same file twice")
            << QStringList{"a.csv", "a.csv"} << QStringList{"x,y\n1,2\n"} << QStringList{} << 2;
    }

    void open_takes_the_read_as_it_reads()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, contents);
        QFETCH(QStringList, dialog);
        QFETCH(int, taken);
        for (qsizetype i = 0; i < contents.size(); ++i)
            QVERIFY(write_all(path(names[i]), contents[i].toUtf8()));
        std::size_t none = 0, waited = 0, at_once = 0;
        const QString read = open(names, dialog, false, false, &none);
        QCOMPARE(open(names, dialog, true, true, &waited), read);
        QCOMPARE(waited, std::size_t(taken));
        // Taken while it may still be read: the same, whichever ends first.
        QCOMPARE(open(names, dialog, true, false, &at_once), read);
        QCOMPARE(at_once, std::size_t(taken));
    }

    void a_file_changed_since_is_read_again_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("other points") << QByteArray("x,y\n1,2\n") << QByteArray("x,y\n7,8\n9,10\n");
        // The same size, written at once: its time may not show the change.
        QTest::newRow("the same size") << QByteArray("x,y\n1,2\n") << QByteArray("x,y\n3,4\n");
        QTest::newRow("now with an error") << QByteArray("x,y\n1,2\n") << QByteArray("x,y\n1,2\n3\n");
        QTest::newRow("now the dialog's") << QByteArray("x,y\n1,2\n") << QByteArray("a;b;c\n1;2;3\n");
        QTest::newRow("now read") << QByteArray("x,y\n1,q\n") << QByteArray("x,y\n1,2\n");
    }

    void a_file_changed_since_is_read_again()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QVERIFY(write_all(path("a.csv"), after));
        std::size_t none = 0;
        const QString read = open({"a.csv"}, {"x=2 y=3"}, false, false, &none);

        answer_prompts();
        column_answers = QStringList{"x=2 y=3"};
        set_store("5 6|7 8");
        QVERIFY(write_all(path("a.csv"), before));
        MyWindow w(500, 500);
        show_and_settle(w);
        Early_read ahead({path("a.csv")});
        ahead.wait_until_read();
        QVERIFY(write_all(path("a.csv"), after));
        const bool opened = w.open_files({path("a.csv")}, false);
        QCOMPARE(ahead.taken(), std::size_t(0));
        QCOMPARE(QString("opened %1\n").arg(opened) + store_state() + "\nview " + view_of(w) + "\nerrors "
                     + errors.join("//") + "\ncolumns " + column_questions.join("//") + "\nnotes " + notes.join("//"),
                 read);
    }

    void the_progress_dialog_cancels_a_read_ahead()
    {
        QByteArray big = "x,y\n";
        for (int i = 0; i < 300000; ++i)
            big += "1.5,2.5\n";
        QVERIFY(write_all(path("big.csv"), big));
        MyWindow w(500, 500);
        show_and_settle(w);
        set_store("5 6");
        const int steps = point_undo_stack().count();

        // The read waits after it first told its progress until the dialog
        // was seen and cancelled, so that it is still going on then.
        std::mutex m;
        std::condition_variable go_on;
        bool released = false;
        bool seen = false;
        const auto release = [&] {
            const std::lock_guard<std::mutex> l(m);
            released = true;
            go_on.notify_all();
        };
        Early_read ahead({path("big.csv")}, [&] {
            std::unique_lock<std::mutex> l(m);
            go_on.wait(l, [&] { return released; });
        });
        // Whatever fails, the read goes on before it is waited for.
        const std::shared_ptr<void> release_at_end(nullptr, [&](void*) { release(); });
        QTimer press;
        connect(&press, &QTimer::timeout, [&] {
            for (QWidget* t : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QProgressDialog*>(t); d && d->objectName() == "point file progress") {
                    seen = true;
                    d->cancel();
                    release();
                }
        });
        press.start(0);
        QVERIFY(!w.open_files({path("big.csv")}, false));
        press.stop();
        QVERIFY(seen);
        QCOMPARE(errors, QStringList());
        QCOMPARE(store_text(), QString("5 6"));
        QCOMPARE(point_undo_stack().count(), steps);
        QCOMPARE(ahead.taken(), std::size_t(0));

        // Taken once, the read is not taken again: the next Open reads.
        QVERIFY(w.open_files({path("big.csv")}, false));
        QCOMPARE(point_store.size(), std::size_t(300000));
        QCOMPARE(ahead.taken(), std::size_t(0));
    }

    void a_read_ahead_not_taken_is_dropped()
    {
        QVERIFY(write_all(path("a.csv"), "x,y\n1,2\n"));
        {
            Early_read ahead({path("a.csv"), path("a.csv")});
        }
        // Nothing stands to take from.
        MyWindow w(500, 500);
        QVERIFY(w.open_files({path("a.csv")}, false));
        QCOMPARE(store_text(), QString("1 2"));
    }

    void view_all_box_in_the_copy_is_the_lists_data()
    {
        QTest::addColumn<bool>("excluded");
        QTest::newRow("the store's points") << false;
        QTest::newRow("with points left out") << true;
    }

    void view_all_box_in_the_copy_is_the_lists()
    {
        QFETCH(bool, excluded);
        // Zeros of both signs where the box's ends lie, first the one and
        // then the other: the walk keeps the first it met.
        Point_list points;
        const std::size_t n = std::size_t(1) << 17;
        for (std::size_t i = 0; i < n; ++i)
            points.emplace_back(double(i % 1000) * 1e-3, 1.0 + double(i % 777) * 1e-3);
        auto at = [&](std::size_t i) {
            auto it = points.begin();
            std::advance(it, std::ptrdiff_t(i));
            return it;
        };
        *at(0) = Point(0.5, 1.0);
        *at(5) = Point(-0.0, 1.0);
        *at(70001) = Point(0.0, -0.0);
        *at(90000) = Point(-0.0, 0.0);
        *at(n - 1) = Point(2.0, 0.0);
        point_edit::replace_points(std::move(points), QStringLiteral("test"));
        if (excluded)
            excluded_points.push_back(Excluded_point{Point(-0.0, 3.0), plain_extra(), 3});
        QVERIFY(Store_cache::shared().points());
        const std::optional<VELK::World_box> copied = view_all_box();
        Store_cache::shared().set_copy_from(SIZE_MAX);
        QVERIFY(!Store_cache::shared().points());
        const std::optional<VELK::World_box> walked = view_all_box();
        Store_cache::shared().set_copy_from(Store_cache::default_copy_from);
        QVERIFY(copied && walked);
        const auto text = [](const VELK::World_box& b) {
            return QStringList{bits(b.x_min), bits(b.x_max), bits(b.y_min), bits(b.y_max)}.join(' ');
        };
        QCOMPARE(text(*copied), text(*walked));
        QCOMPARE(bits(walked->x_min), bits(-0.0));
        QCOMPARE(bits(walked->x_max), bits(2.0));
        QCOMPARE(bits(walked->y_min), bits(-0.0));
        if (excluded)
            QCOMPARE(bits(walked->y_max), bits(3.0));
        excluded_points.clear();
    }
};

VELK_TEST(Test_early_read)
#include "test_early_read.moc"
