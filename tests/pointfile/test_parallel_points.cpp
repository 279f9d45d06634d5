// The rows of a text of x and y alone handed over a run of points at a time
// (Parallel_sink::points) by a parallel read: the same points in the same
// order, and the same result (errors, groups, counts, form), as the
// sequential reader gives, for the corpus and for generated texts whose
// plain lines mix with lines that only the general path reads; a form that
// reads more than x and y hands its rows one by one as before.
#include "velk_test.h"

#include "pointfile/parallel_read.h"
#include "result_text.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Xy {
    double x, y;
};

QStringList points_text(const std::vector<Xy>& points)
{
    QStringList out;
    for (const Xy& p : points)
        out << result_text::bits(p.x) + QLatin1Char(' ') + result_text::bits(p.y);
    return out;
}

struct Sequential {
    std::vector<Xy> points;
    std::vector<VELK::Point_row> rows;
    VELK::Point_file_result result;
};

Sequential read_sequentially(std::string_view text, const VELK::Point_file_options& options)
{
    Sequential s;
    s.result = VELK::read_rows(
        text,
        [&](const VELK::Point_row& row) {
            s.points.push_back({row.x, row.y});
            s.rows.push_back(row);
        },
        options);
    return s;
}

// The points of each slot, from rows and from runs, merged in order.
struct Collector {
    std::vector<std::vector<Xy>> held;
    std::vector<Xy> points;
    // Calls of points and of row, from the threads that read the parts.
    std::atomic<std::size_t> runs{0}, rows{0};
    std::vector<double> weights; // of the rows handed as rows, in the slots' order
    std::vector<std::vector<double>> held_weights;

    explicit Collector(std::size_t n) : held(n), held_weights(n) {}

    VELK::Parallel_sink sink()
    {
        VELK::Parallel_sink s;
        s.row = [this](std::size_t slot, const VELK::Point_row& row, std::size_t) {
            ++rows;
            held[slot].push_back({row.x, row.y});
            held_weights[slot].push_back(row.excluded ? -1 : row.weight);
        };
        s.points = [this](std::size_t slot, const double* x, const double* y, std::size_t n) {
            if (n == 0)
                throw std::logic_error("an empty run");
            ++runs;
            for (std::size_t i = 0; i < n; ++i)
                held[slot].push_back({x[i], y[i]});
        };
        s.merge = [this](std::size_t slot, std::size_t, std::size_t, const VELK::Point_file_result&) {
            points.insert(points.end(), held[slot].begin(), held[slot].end());
            held[slot].clear();
            weights.insert(weights.end(), held_weights[slot].begin(), held_weights[slot].end());
            held_weights[slot].clear();
        };
        return s;
    }
};

// A text of mostly plain lines ("x,y" or with the delimiter drawn) and, at
// random, lines the general path reads: numbers quoted or with blanks
// around them, a third field, comments and blank lines, and faults (no
// number, a missing field, bad quotes, a NUL byte).
QByteArray mixed_text(unsigned seed, int rows, double other_rate, double fault_rate)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> uniform(0, 1);
    const char delimiters[] = {',', ';', '\t'};
    const char d = delimiters[rng() % 3];
    const bool comma = d != ',' && rng() % 2;
    const char* const eol = rng() % 3 == 0 ? "\r\n" : "\n";
    std::string text;
    if (rng() % 4 == 0)
        text += "\xEF\xBB\xBF";
    if (rng() % 2)
        text += std::string("x") + d + "y" + eol;
    const auto number = [&](double v) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, rng() % 2 ? "%.17g" : "%.2f", v);
        std::string s = buffer;
        if (comma)
            std::replace(s.begin(), s.end(), '.', ',');
        return s;
    };
    for (int i = 0; i < rows; ++i) {
        const std::string x = number(uniform(rng) * 2000 - 1000), y = number(uniform(rng) * 1e5);
        std::string line = x + d + y;
        if (uniform(rng) < other_rate) {
            switch (rng() % 5) {
            case 0:
                line = "\"" + x + "\"" + d + y;
                break;
            case 1:
                line = " " + x + d + y + " ";
                break;
            case 2:
                line = x + d + y + d + "7";
                break;
            case 3:
                line = "# a comment";
                break;
            case 4:
                line = "";
                break;
            }
        }
        if (uniform(rng) < fault_rate) {
            switch (rng() % 4) {
            case 0:
                line = "abc" + std::string(1, d) + y;
                break;
            case 1:
                line = x;
                break;
            case 2:
                line = "\"" + x + d + y;
                break;
            case 3:
                line = x + d + y + std::string(1, '\0');
                break;
            }
        }
        text += line + eol;
    }
    if (rng() % 3 == 0 && !text.empty())
        text.resize(text.size() - std::strlen(eol)); // no line end at the end
    return QByteArray(text.data(), int(text.size()));
}

QByteArray file_bytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

VELK::Positioned_source positions_of(std::string_view text)
{
    return [text](char* buffer, std::size_t size, std::uint64_t offset) {
        if (offset >= text.size())
            return std::size_t(0);
        const std::size_t n = std::min(size, text.size() - std::size_t(offset));
        std::memcpy(buffer, text.data() + offset, n);
        return n;
    };
}

VELK::Block_source blocks_of(std::string_view text, std::size_t block, std::size_t& at)
{
    return [text, block, &at](char* buffer, std::size_t size) {
        const std::size_t n = std::min({size, block, text.size() - at});
        std::memcpy(buffer, text.data() + at, n);
        at += n;
        return n;
    };
}

} // namespace

class Test_parallel_points : public QObject {
    Q_OBJECT

    static void compare(const Sequential& one, const VELK::Point_file_result& result, const Collector& c,
                        const QString& where)
    {
        QVERIFY2(result_text::result_lines(result) == result_text::result_lines(one.result),
                 qPrintable(where + "\n" + result_text::result_lines(result).join("\n") + "\n---\n"
                            + result_text::result_lines(one.result).join("\n")));
        if (one.result.ok())
            QVERIFY2(points_text(c.points) == points_text(one.points), qPrintable(where));
    }

private slots:
    void texts_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("skip");
        QTest::addColumn<bool>("in_runs"); // whether some rows must come in runs
        const QDir corpus(qEnvironmentVariable("VELK_SOURCE_DIR") + QStringLiteral("/pointfile/fuzz/corpus"));
        const QStringList files = corpus.entryList(QDir::Files, QDir::Name);
        QVERIFY(files.size() >= 10);
        for (const QString& name : files) {
            const QByteArray text = file_bytes(corpus.filePath(name));
            QTest::newRow(qPrintable(name)) << text << false << false;
            QTest::newRow(qPrintable(name + QStringLiteral(", skipping bad rows"))) << text << true << false;
        }
        for (unsigned seed = 1; seed <= 16; ++seed) {
            const double other = seed % 2 == 0 ? 0 : 0.1, faults = seed % 4 < 2 ? 0 : 0.01;
            const QByteArray text = mixed_text(seed, 400, other, faults);
            QTest::newRow(qPrintable(QStringLiteral("mixed %1").arg(seed))) << text << false << true;
            QTest::newRow(qPrintable(QStringLiteral("mixed %1, skipping").arg(seed))) << text << true << true;
        }
    }

    // Read at positions, from memory and from blocks, in parts of a few
    // bytes to a few KiB, on 1 to 4 threads: the same points and result.
    void texts()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, skip);
        QFETCH(bool, in_runs);
        VELK::Point_file_options options;
        options.skip_bad_rows = skip;
        const std::string_view whole(text.constData(), std::size_t(text.size()));
        const Sequential one = read_sequentially(whole, options);
        for (const std::size_t block : {1, 7, 300, 4096})
            for (const unsigned threads : {1u, 4u})
                for (int source = 0; source < 3; ++source) {
                    VELK::Parallel_read_options how;
                    how.block_size = block;
                    how.threads = threads;
                    Collector c(VELK::parallel_slots(how));
                    std::size_t at = 0;
                    const VELK::Point_file_result result =
                        source == 0 ? VELK::read_in_parallel(positions_of(whole), whole.size(), options, c.sink(), how)
                        : source == 1 ? VELK::read_in_parallel(whole, options, c.sink(), how)
                                      : VELK::read_in_parallel(blocks_of(whole, block, at), options, c.sink(), how);
                    const QString where = QStringLiteral("source %1, parts of %2, %3 threads: %4 runs, %5 rows")
                                              .arg(source)
                                              .arg(block)
                                              .arg(threads)
                                              .arg(c.runs.load())
                                              .arg(c.rows.load());
                    compare(one, result, c, where);
                    if (QTest::currentTestFailed())
                        return;
                    if (in_runs && one.result.ok())
                        QVERIFY2(c.runs > 0, qPrintable(where));
                }
    }

    // A form that reads a weight, an uncertainty or the excluded column:
    // every row comes whole, with its weight and its line, as without runs.
    void moreThanXy_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("column");
        QByteArray rows = "x,y,w\n";
        for (int i = 0; i < 400; ++i)
            rows += QByteArray::number(i) + "," + QByteArray::number(i % 7) + "," + QByteArray::number(i % 2) + "\n";
        QTest::newRow("weight") << rows << QStringLiteral("weight");
        QTest::newRow("sx") << rows << QStringLiteral("sx");
        QTest::newRow("excluded") << rows << QStringLiteral("excluded");
    }

    void moreThanXy()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, column);
        VELK::Point_file_options options;
        const VELK::Column_choice third = VELK::column_choice("3");
        if (column == QLatin1String("weight"))
            options.weight = third;
        else if (column == QLatin1String("sx"))
            options.sx = third;
        else
            options.excluded = third;
        const std::string_view whole(text.constData(), std::size_t(text.size()));
        const Sequential one = read_sequentially(whole, options);
        QVERIFY(one.result.ok());
        VELK::Parallel_read_options how;
        how.block_size = 64;
        how.threads = 3;
        Collector c(VELK::parallel_slots(how));
        const VELK::Point_file_result result =
            VELK::read_in_parallel(positions_of(whole), whole.size(), options, c.sink(), how);
        QCOMPARE(result_text::result_lines(result), result_text::result_lines(one.result));
        QCOMPARE(c.runs.load(), std::size_t(0));
        QCOMPARE(c.rows.load(), one.rows.size());
        QCOMPARE(points_text(c.points), points_text(one.points));
        std::vector<double> weights;
        for (const VELK::Point_row& row : one.rows)
            weights.push_back(row.excluded ? -1 : row.weight);
        QVERIFY(c.weights == weights);
    }

    // A run sink that throws: the exception comes out of the reading after
    // every thread has ended.
    void runsThrow()
    {
        const QByteArray text = mixed_text(3, 20000, 0, 0);
        const std::string_view whole(text.constData(), std::size_t(text.size()));
        VELK::Parallel_read_options how;
        how.block_size = 4096;
        how.threads = 4;
        VELK::Parallel_sink sink;
        std::atomic<int> runs{0};
        sink.row = [](std::size_t, const VELK::Point_row&, std::size_t) {};
        sink.points = [&](std::size_t, const double*, const double*, std::size_t) {
            if (++runs == 20)
                throw std::runtime_error("full");
        };
        sink.merge = [](std::size_t, std::size_t, std::size_t, const VELK::Point_file_result&) {};
        bool thrown = false;
        try {
            VELK::read_in_parallel(positions_of(whole), whole.size(), {}, sink, how);
        } catch (const std::runtime_error&) {
            thrown = true;
        }
        QVERIFY(thrown);
    }
};

VELK_TEST(Test_parallel_points)
#include "test_parallel_points.moc"
