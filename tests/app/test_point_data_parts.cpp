// The window's Open reading a file on every core, each part's points in a
// list of its own: the same data (points in order, extras, excluded points
// and where they stand, the file's rows and text) and the same result as
// the sequential reader, for the reading tests' files, the reader's corpus
// and generated files with weights, exclusions and faults, cut into parts
// as small as a byte; nothing of a file with an error or of a cancelled
// read is kept.
#include "velk_test.h"

#include "../pointfile/result_text.h"
#include "app/point_data_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <random>
#include <fcntl.h>
#include <sys/stat.h>
#include <string>

namespace {

using result_text::bits;

QByteArray file_bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool write_all(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QString extra_text(const Point_extra& e)
{
    return QStringLiteral("w %1 sx %2 sy %3 rxy %4 row %5")
        .arg(bits(e.weight), bits(e.sx), bits(e.sy), bits(e.rxy))
        .arg(e.row == no_row ? QStringLiteral("-") : QString::number(e.row));
}

// Everything the data hold, as lines a test compares whole.
QStringList data_lines(const Point_data& d)
{
    QStringList out;
    for (const Point& p : d.points)
        out << QStringLiteral("point %1 %2").arg(bits(p.x()), bits(p.y()));
    for (const Point_extra& e : d.extras)
        out << QStringLiteral("extra ") + extra_text(e);
    for (const Excluded_point& e : d.excluded)
        out << QStringLiteral("excluded %1 %2 before %3 ").arg(bits(e.p.x()), bits(e.p.y())).arg(e.before)
                   + extra_text(e.extra);
    if (d.source) {
        out << result_text::format_text(d.source->format);
        out << QStringLiteral("text %1 bytes").arg(d.source->text.size());
        for (const Source_row& r : d.source->rows)
            out << QStringLiteral("row %1 %2 %3 %4%5 [%6]")
                       .arg(r.offset)
                       .arg(r.size)
                       .arg(bits(r.x), bits(r.y), r.excluded ? QStringLiteral(" excluded") : QString(),
                            QString::fromStdString(d.source->text.substr(r.offset, r.size)));
    }
    return out;
}

struct Read {
    bool done = false;
    QString error;
    Point_data data;
    VELK::Point_file_result result;
};

Read read(const QString& path, const VELK::Point_file_options& options, bool keep, const Point_file_parts& parts,
          const Point_file_read_progress& progress = {})
{
    Read r;
    r.done = read_point_data(path, options, keep, r.data, r.result, r.error, progress, parts);
    return r;
}

// n rows of x, y, a weight, an uncertainty and an excluded column, the
// weight and the uncertainty only from row from on (the extras begin in a
// later part), a fault on about rate of the rows.
QByteArray generated_text(unsigned seed, int n, double rate, int from)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(-1000, 1000);
    std::bernoulli_distribution fault(rate);
    std::string text = seed % 3 == 0 ? "\xEF\xBB\xBFx,y,weight,sy,excluded\r\n" : "x,y,weight,sy,excluded\n";
    const char* end = seed % 3 == 0 ? "\r\n" : "\n";
    char line[160];
    for (int i = 0; i < n; ++i) {
        if (fault(rng)) {
            text += i % 2 ? "1,oops,1,,0" : "2,3,4";
        } else {
            const bool extra = i >= from;
            std::snprintf(line, sizeof line, "%.17g,%.17g,%s,%s,%d", u(rng), u(rng), extra ? "2.5" : "",
                          extra && i % 3 ? "0.125" : "", rng() % 7 == 0 ? 1 : 0);
            text += line;
        }
        if (i % 11 == 5)
            text += std::string(end) + "# a comment";
        text += end;
    }
    return QByteArray::fromStdString(text);
}

} // namespace

class Test_point_data_parts : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void parts_read_what_the_sequential_reader_reads_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("y");
        const QString none;
        // The reading tests' files.
        QTest::newRow("named x and y") << QByteArray("x,y\n1,2\n3,4\n") << none << none;
        QTest::newRow("named in another case and order") << QByteArray("Y,X\n2,1\n4,3\n") << none << none;
        QTest::newRow("other names, chosen")
            << QByteArray("id,time,temperature,humidity\n1,10,20.5,40\n2,11,22,41\n") << "time"
            << "temperature";
        QTest::newRow("extra columns") << QByteArray("id,x,y,note\n1,1,2,a\n2,3,4,\n") << none << none;
        QTest::newRow("no header, two fields") << QByteArray("1 2\n3 4\n") << none << none;
        QTest::newRow("no header, field numbers chosen") << QByteArray("a;1;2\nb;3;4\n") << "2"
                                                         << "3";
        QTest::newRow("units in names") << QByteArray("id,Name,X (mm),Y (mm)\n1,Sample 1,1.5,2\n2,Sample 2,2.5,3\n")
                                        << "X (mm)"
                                        << "Y (mm)";
        QTest::newRow("too many fields") << QByteArray("x,y\n1,2\n3,4,5\n") << none << none;
        QTest::newRow("bad rows") << QByteArray("x,y\n1,2\nfoo,4\n5,6\n7,bar\n") << none << none;
        QTest::newRow("weights") << QByteArray("x,y,weight\n1,2,3\n4,5,0.5\n") << none << none;
        QTest::newRow("a negative weight") << QByteArray("x,y,weight\n1,2,-3\n4,5,1\n") << none << none;
        QTest::newRow("correlations") << QByteArray("x,y,sx,sy,rxy\n1,2,0.1,0.2,0.5\n3,4,,,\n5,6,1,1,-1\n") << none
                                      << none;
        QTest::newRow("excluded") << QByteArray("x,y,excluded\n1,2,0\n3,4,1\n5,6,0\n") << none << none;
        QTest::newRow("excluded first and last") << QByteArray("x,y,excluded\n1,2,1\n3,4,0\n5,6,1\n") << none << none;
        QTest::newRow("decimal commas") << QByteArray("x;y\n1,5;2\n3;4,25\n") << none << none;
        QTest::newRow("no line end at the end") << QByteArray("x,y\n1,2\n3,4") << none << none;
        QTest::newRow("a NUL byte") << QByteArray("x,y\n1,2\n3", 9) + QByteArray(1, '\0') + QByteArray(",4\n5,6\n")
                                    << none << none;
        QTest::newRow("empty") << QByteArray() << none << none;
        QTest::newRow("header only") << QByteArray("x,y\n") << none << none;
        QTest::newRow("a line longer than the parts")
            << QByteArray("x,y\n1,2\n" + QByteArray(100, '3') + ",4\n5,6\n") << none << none;
        // The reader's corpus.
        const QDir corpus(qEnvironmentVariable("VELK_SOURCE_DIR") + QStringLiteral("/pointfile/fuzz/corpus"));
        const QStringList files = corpus.entryList(QDir::Files, QDir::Name);
        QVERIFY(files.size() >= 10);
        for (const QString& name : files)
            QTest::newRow(qPrintable(QStringLiteral("corpus ") + name))
                << file_bytes(corpus.filePath(name)) << none << none;
        // Extras that begin in a later part, exclusions and faults.
        for (unsigned seed = 1; seed <= 9; ++seed) {
            const double rate = seed % 3 == 0 ? 0 : seed % 3 == 1 ? 0.01 : 0.1;
            QTest::newRow(qPrintable(QStringLiteral("generated %1, faults %2").arg(seed).arg(rate)))
                << generated_text(seed, 300, rate, int(seed * 30)) << none << none;
        }
    }

    void parts_read_what_the_sequential_reader_reads()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, x);
        QFETCH(QString, y);
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("points.csv"));
        QVERIFY(write_all(path, text));
        for (const bool skip : {false, true}) {
            VELK::Point_file_options options;
            options.x = VELK::column_choice(x.toStdString());
            options.y = VELK::column_choice(y.toStdString());
            options.skip_bad_rows = skip;
            for (const bool keep : {false, true}) {
                Point_file_parts sequential;
                sequential.sequential = true;
                const Read want = read(path, options, keep, sequential);
                QVERIFY(want.done);
                // The parts cut at every place (blocks of a byte), then a few
                // lines a part, and as the window cuts them.
                for (const std::size_t block :
                     {std::size_t(1), std::size_t(3), std::size_t(64), std::size_t(1) << 20}) {
                    Point_file_parts parts;
                    parts.block_size = block;
                    parts.threads = block == 1 ? 2 : 3;
                    const Read got = read(path, options, keep, parts);
                    const QString what = QStringLiteral("block %1, skip %2, keep %3").arg(block).arg(skip).arg(keep);
                    QVERIFY2(got.done, qPrintable(what + QStringLiteral(": ") + got.error));
                    QCOMPARE(result_text::result_lines(got.result), result_text::result_lines(want.result));
                    QCOMPARE(data_lines(got.data), data_lines(want.data));
                    QVERIFY2(got.result.ok() || data_lines(got.data).isEmpty(), qPrintable(what));
                }
            }
        }
    }

    // A file with an error anywhere, even in its last part, gives nothing;
    // a read cancelled half-way gives nothing and says so.
    void nothing_is_kept_of_a_failed_or_cancelled_read_data()
    {
        QTest::addColumn<int>("bad_row");
        QTest::addColumn<int>("cancel_after");
        QTest::newRow("an error in the first part") << 0 << -1;
        QTest::newRow("an error in a middle part") << 500 << -1;
        QTest::newRow("an error in the last row") << 999 << -1;
        QTest::newRow("cancelled at the first part") << -1 << 0;
        QTest::newRow("cancelled half-way") << -1 << 20;
    }

    void nothing_is_kept_of_a_failed_or_cancelled_read()
    {
        QFETCH(int, bad_row);
        QFETCH(int, cancel_after);
        QByteArray text = "x,y,weight\n";
        for (int i = 0; i < 1000; ++i)
            text += i == bad_row ? QByteArray("1,2,x\n") : QByteArray::number(i) + ",2,1\n";
        const QString path = dir.filePath(QStringLiteral("failing.csv"));
        QVERIFY(write_all(path, text));
        int calls = 0;
        const Point_file_read_progress progress = [&](qint64 done, qint64 total, qint64 lines) {
            if (done > total || lines < 900)
                return false;
            return cancel_after < 0 || calls++ < cancel_after;
        };
        for (const bool keep : {false, true}) {
            Point_file_parts parts;
            parts.block_size = 200;
            parts.threads = 4;
            calls = 0;
            const Read got = read(path, {}, keep, parts, progress);
            QVERIFY(got.done);
            QVERIFY(!got.result.ok());
            QCOMPARE(got.result.cancelled, cancel_after >= 0);
            QCOMPARE(got.result.error_count, std::size_t(bad_row >= 0 ? 1 : 0));
            QVERIFY(got.data.points.empty());
            QVERIFY(got.data.extras.empty());
            QVERIFY(got.data.excluded.empty());
            QVERIFY(!got.data.source);
            if (cancel_after > 0)
                QCOMPARE(calls, cancel_after + 1);
        }
    }

    // A file cut short, grown or written to while its parts are read is
    // refused, and nothing of it is kept: its parts would be of two texts.
    // Read whole first (for Save), it is read as it stood.
    void changed_while_read_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("cut short") << "cut";
        QTest::newRow("grown") << "grow";
        QTest::newRow("written in place") << "write";
    }

    void changed_while_read()
    {
        QFETCH(QString, change);
        QByteArray text = "x,y,weight\n";
        for (int i = 0; i < 2000; ++i)
            text += QByteArray::number(i) + ',' + QByteArray::number(i % 7) + ",1\n";
        const QString path = dir.filePath(QStringLiteral("changing.csv"));
        for (const bool keep : {false, true}) {
            QVERIFY(write_all(path, text));
            // Written long ago: a change in place gets a new time whatever
            // the clock's resolution.
            const struct timespec long_ago[2] = {{1000000000, 0}, {1000000000, 0}};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), long_ago, 0), 0);
            bool changed = false;
            const Point_file_read_progress progress = [&](qint64, qint64, qint64) {
                if (!changed) {
                    changed = true;
                    QFile f(path);
                    if (change == QLatin1String("cut"))
                        f.resize(text.size() / 2);
                    else if (f.open(change == QLatin1String("grow") ? QIODevice::Append : QIODevice::ReadWrite))
                        f.write("7,7,1\n");
                }
                return true;
            };
            Point_file_parts parts;
            parts.block_size = 256;
            parts.threads = 2;
            const Read got = read(path, {}, keep, parts, progress);
            QVERIFY(changed);
            if (keep) {
                QVERIFY(got.done);
                QVERIFY(got.result.ok());
                QCOMPARE(got.data.points.size(), std::size_t(2000));
                continue;
            }
            QVERIFY(!got.done);
            QCOMPARE(got.error, path + QStringLiteral(": changed while it was read; read it again when it is written"));
            QVERIFY(got.data.points.empty());
            QVERIFY(got.data.extras.empty());
            QVERIFY(!got.data.source);
        }
    }

    // What is no regular file is refused before anything is read, naming it.
    void what_cannot_be_read_is_refused()
    {
        const Read missing = read(dir.filePath(QStringLiteral("missing.csv")), {}, false, {});
        QVERIFY(!missing.done);
        QVERIFY(missing.error.endsWith(QStringLiteral("missing.csv: no such file")));
        const Read folder = read(dir.path(), {}, true, {});
        QVERIFY(!folder.done);
        QVERIFY(folder.error.endsWith(QStringLiteral(": not a regular file")));
    }
};

VELK_TEST(Test_point_data_parts)
#include "test_point_data_parts.moc"
