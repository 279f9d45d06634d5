// The fit of a file streamed in blocks on every core: the sums of its rows
// as one pass over the points gives them, excluded rows left out and
// weights used, the reader's errors as the sequential reader reports them,
// standard input the same as a file, and what is not a regular file
// refused before anything is read.
#include "velk_test.h"

#include "app/stream_fit.h"
#include "kernel/cartesian.h"
#include "kernel/fit_from_moments.h"
#include "kernel/fit_statistics.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Kernel = VELK::Cartesian<double>;
using Point = VELK::Point_2<Kernel>;
using Statistics = VELK::Fit_statistics<Kernel>;

bool write_all(const QString& path, const std::string& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.data(), qint64(text.size())) == qint64(text.size());
}

// n rows about a line through (1e8, −1e8), with a weight and an excluded
// column; the points kept (not excluded) and their weights.
std::string rows_text(int n, std::vector<Point>& kept, std::vector<double>& weights, unsigned seed)
{
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> normal;
    std::string text = "x,y,weight,excluded\n";
    char line[128];
    for (int i = 0; i < n; ++i) {
        const double u = normal(rng), v = 0.1 * normal(rng);
        const double x = 1e8 + 0.8 * u - 0.6 * v, y = -1e8 + 0.6 * u + 0.8 * v;
        const double w = 1 + double(rng() % 4);
        const bool excluded = rng() % 10 == 0;
        std::snprintf(line, sizeof line, "%.17g,%.17g,%g,%d\n", x, y, w, excluded ? 1 : 0);
        text += line;
        if (!excluded) {
            kept.emplace_back(x, y);
            weights.push_back(w);
        }
    }
    return text;
}

bool close(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance * std::fabs(b); }

} // namespace

class Test_stream_fit : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

private slots:
    void blocksAndThreads_data()
    {
        QTest::addColumn<int>("block");
        QTest::addColumn<int>("threads");
        QTest::newRow("blocks of 1 MiB, every core") << (1 << 20) << 0;
        QTest::newRow("blocks of 100 bytes, 3 threads") << 100 << 3;
        QTest::newRow("blocks of 7 bytes, 2 threads") << 7 << 2;
    }

    // The sums of the rows not excluded, weighted, whatever the blocks and
    // threads: the fit of one pass over the same points and weights.
    void blocksAndThreads()
    {
        QFETCH(int, block);
        QFETCH(int, threads);
        std::vector<Point> kept;
        std::vector<double> weights;
        QVERIFY(write_all(path("rows.csv"), rows_text(20000, kept, weights, 1)));
        VELK::Moments_2 m;
        VELK::Point_file_result result;
        QString error;
        QVERIFY(stream_moments(path("rows.csv"), nullptr, {}, m, result, error, std::size_t(block), unsigned(threads)));
        QVERIFY2(result.ok(), qPrintable(error));
        QVERIFY(result.points.empty());
        QCOMPARE(result.rows, std::size_t(20000));
        QCOMPARE(m.rows, kept.size());
        VELK::Moments_2 one;
        for (std::size_t i = 0; i < kept.size(); ++i)
            one.add(kept[i].x(), kept[i].y(), weights[i]);
        const Statistics got = VELK::fit_statistics_from_moments<Kernel>(m);
        const Statistics want = VELK::fit_statistics_from_moments<Kernel>(one);
        QCOMPARE(m.weight, one.weight);
        QVERIFY(close(got.centroid.x(), want.centroid.x(), 1e-15) && close(got.centroid.y(), want.centroid.y(), 1e-15));
        QVERIFY(close(got.xx, want.xx, 1e-12) && close(got.xy, want.xy, 1e-12) && close(got.yy, want.yy, 1e-12));
        QVERIFY(close(got.l2, want.l2, 1e-12) && close(got.angle_degrees, want.angle_degrees, 1e-12));
        QCOMPARE(m.min_x, one.min_x);
        QCOMPARE(m.max_y, one.max_y);
    }

    // Every weight 1 and nothing excluded: the fit of the points as the
    // program fits them.
    void plainFile()
    {
        std::string text = "x,y\n";
        std::vector<Point> points;
        for (int i = 0; i < 5000; ++i) {
            const double x = std::sin(i * 0.37) * 10, y = 0.5 * x + std::cos(i * 1.7);
            char line[64];
            std::snprintf(line, sizeof line, "%.17g,%.17g\n", x, y);
            text += line;
            points.emplace_back(x, y);
        }
        QVERIFY(write_all(path("plain.csv"), text));
        VELK::Moments_2 m;
        VELK::Point_file_result result;
        QString error;
        QVERIFY(stream_moments(path("plain.csv"), nullptr, {}, m, result, error, 4096, 4));
        const Statistics got = VELK::fit_statistics_from_moments<Kernel>(m);
        const Statistics want = VELK::fit_statistics_2(points.begin(), points.end());
        QCOMPARE(got.n, want.n);
        QVERIFY(close(got.l1, want.l1, 1e-12) && close(got.l2, want.l2, 1e-12));
        QVERIFY(close(got.angle_degrees, want.angle_degrees, 1e-12));
        QVERIFY(close(*got.angle_stderr_radians, *want.angle_stderr_radians, 1e-12));
    }

    // The first error as the sequential reader reports it, found on
    // whichever thread; no sums.
    void errors()
    {
        std::string text = "x,y\n";
        for (int i = 0; i < 3000; ++i)
            text += i == 2500 ? "1,zwei\n" : "1," + std::to_string(i) + "\n";
        QVERIFY(write_all(path("bad.csv"), text));
        VELK::Moments_2 m;
        VELK::Point_file_result result;
        QString error;
        QVERIFY(stream_moments(path("bad.csv"), nullptr, {}, m, result, error, 512, 4));
        const VELK::Point_file_result one = VELK::read_rows(text, [](const VELK::Point_row&) {});
        QVERIFY(!result.ok());
        QCOMPARE(result.error_count, one.error_count);
        QCOMPARE(VELK::describe(result.errors.front()), VELK::describe(one.errors.front()));
        QCOMPARE(result.errors.front().line, std::size_t(2502));
        QCOMPARE(m.rows, std::size_t(0));

        VELK::Point_file_options skip;
        skip.skip_bad_rows = true;
        QVERIFY(stream_moments(path("bad.csv"), nullptr, skip, m, result, error, 512, 4));
        QVERIFY(result.ok());
        QCOMPARE(result.skipped, std::size_t(1));
        QCOMPARE(m.rows, std::size_t(2999));
    }

    // Columns chosen by the options.
    void chosenColumns()
    {
        QVERIFY(write_all(path("named.csv"), "id;time;temperature\n1;0,5;20\n2;1,5;21\n3;2,5;23\n"));
        VELK::Point_file_options options;
        options.x = VELK::column_choice("time");
        options.y = VELK::column_choice("3");
        VELK::Moments_2 m;
        VELK::Point_file_result result;
        QString error;
        QVERIFY(stream_moments(path("named.csv"), nullptr, options, m, result, error));
        QVERIFY(result.ok());
        QCOMPARE(m.rows, std::size_t(3));
        QCOMPARE(m.mean_x, 1.5);
        QCOMPARE(m.min_y, 20.0);
        QCOMPARE(result.format.x_column, std::size_t(1));
    }

    void standardInput_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a regular file, read at positions") << "file";
        QTest::newRow("a regular file, from its second line") << "second line";
        QTest::newRow("a pipe, read in blocks") << "pipe";
    }

    // Standard input streams as a file does: a regular file at positions
    // from where it stands (and left at its end), a pipe in blocks.
    void standardInput()
    {
        QFETCH(QString, kind);
        std::vector<Point> kept;
        std::vector<double> weights;
        const std::string text = rows_text(3000, kept, weights, 2);
        QVERIFY(write_all(path("in.csv"), text));
        const std::string before = kind == "second line" ? "a line before the points\n" : "";
        QVERIFY(write_all(path("in_after.csv"), before + text));
        std::FILE* in = nullptr;
        std::thread writer;
        if (kind == "pipe") {
            int fds[2];
            QCOMPARE(::pipe(fds), 0);
            in = ::fdopen(fds[0], "rb");
            writer = std::thread([fd = fds[1], &text] {
                for (std::size_t at = 0; at < text.size();) {
                    const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
                    if (n <= 0)
                        break;
                    at += std::size_t(n);
                }
                ::close(fd);
            });
        } else {
            in = std::fopen(qPrintable(path("in_after.csv")), "rb");
            QVERIFY(in);
            char line[64];
            if (!before.empty())
                QVERIFY(std::fgets(line, sizeof line, in));
            QVERIFY(!regular_file_beyond(in, text.size()));
            QVERIFY(regular_file_beyond(in, text.size() - 1));
        }
        QVERIFY(in);
        VELK::Moments_2 from_stream, from_file;
        VELK::Point_file_result result;
        QString error;
        const bool read = stream_moments(QStringLiteral("-"), in, {}, from_stream, result, error, 1000, 3);
        if (writer.joinable())
            writer.join();
        if (kind != "pipe")
            QCOMPARE(::ftello(in), off_t(before.size() + text.size()));
        std::fclose(in);
        QVERIFY2(read, qPrintable(error));
        QVERIFY(result.ok());
        QVERIFY(stream_moments(path("in.csv"), nullptr, {}, from_file, result, error, 1000, 3));
        QCOMPARE(from_stream.rows, kept.size());
        QCOMPARE(from_stream.mean_x, from_file.mean_x);
        QCOMPARE(from_stream.sxy, from_file.sxy);
    }

    // Standard input from a regular file that changes while it is read is
    // refused as the file would be.
    void standardInputChanged()
    {
        std::string text = "x,y\n";
        for (int i = 0; i < 20000; ++i)
            text += std::to_string(i) + ',' + std::to_string(i % 7) + '\n';
        const QString file = path("changing_in.csv");
        QVERIFY(write_all(file, text));
        std::FILE* in = std::fopen(qPrintable(file), "rb");
        QVERIFY(in);
        VELK::Moments_2 m;
        VELK::Point_file_result result;
        QString error;
        const bool read = stream_moments(QStringLiteral("-"), in, {}, m, result, error, 512, 2, [&] {
            QFile f(file);
            QVERIFY(f.resize(qint64(text.size() / 2)));
        });
        std::fclose(in);
        QVERIFY(!read);
        QCOMPARE(error, QStringLiteral("standard input: changed while it was read; read it again when it is written"));
        QCOMPARE(m.rows, std::size_t(0));
    }

    // A file cut short, grown or written to while its parts are read is
    // refused: its parts may be of two texts, and their sums of neither.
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
        std::string text = "x,y\n";
        for (int i = 0; i < 20000; ++i)
            text += std::to_string(i) + ',' + std::to_string(i % 7) + '\n';
        const QString file = path("changing.csv");
        QVERIFY(write_all(file, text));
        // Written long ago: a change in place gets a new time whatever the
        // clock's resolution.
        const struct timespec long_ago[2] = {{1000000000, 0}, {1000000000, 0}};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(file).constData(), long_ago, 0), 0);
        const auto change_it = [&] {
            QFile f(file);
            if (change == "cut") {
                QVERIFY(f.resize(qint64(text.size() / 2)));
            } else {
                QVERIFY(f.open(change == "grow" ? QIODevice::Append : QIODevice::ReadWrite));
                QVERIFY(f.write("7,7\n") == 4);
            }
        };
        VELK::Moments_2 m;
        VELK::Point_file_result result;
        QString error;
        QVERIFY(!stream_moments(file, nullptr, {}, m, result, error, 512, 2, change_it));
        QCOMPARE(error, file + ": changed while it was read; read it again when it is written");
        QCOMPARE(m.rows, std::size_t(0));
        // Unchanged, it reads.
        QVERIFY(write_all(file, text));
        QVERIFY(stream_moments(file, nullptr, {}, m, result, error, 512, 2, [] {}));
        QVERIFY(result.ok());
        QCOMPARE(m.rows, std::size_t(20000));
    }

    // What is no regular file is refused with its name, before a byte is
    // read (a FIFO would block).
    void refused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << "missing.csv"
                                 << "no such file";
        QTest::newRow("folder") << "folder"
                                << "not a regular file";
        QTest::newRow("FIFO") << "fifo"
                              << "not a regular file";
        QTest::newRow("device") << "/dev/null"
                                << "not a regular file";
    }

    void refused()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        QDir(dir.path()).mkdir("folder");
        ::mkfifo(qPrintable(path("fifo")), 0600);
        const QString p = name.startsWith('/') ? name : path(name);
        VELK::Moments_2 m;
        VELK::Point_file_result result;
        QString error;
        QVERIFY(!stream_moments(p, nullptr, {}, m, result, error));
        QCOMPARE(error, p + ": " + message);
    }
};

VELK_TEST(Test_stream_fit)
#include "test_stream_fit.moc"
