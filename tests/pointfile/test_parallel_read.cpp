// A text read on several threads in parts, from blocks as small as a byte
// (so that parts are cut at every place) or from memory: the same rows,
// errors, groups, counts and form as the sequential reader gives, for the
// corpus and for generated texts with errors at random places; cancelling
// and a sink that throws end the reading with every thread joined.
#include "velk_test.h"

#include "pointfile/parallel_read.h"
#include "result_text.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using result_text::Row;

namespace {

// What the sequential reader gives.
struct Read {
    std::vector<Row> rows;
    VELK::Point_file_result result;
};

Read read_sequentially(std::string_view text, const VELK::Point_file_options& options)
{
    Read r;
    r.result = VELK::read_rows(
        text,
        [&](const VELK::Point_row& row) {
            r.rows.push_back({row, std::string(row.text)});
        },
        options);
    return r;
}

// Rows collected per slot and merged in order, their lines renumbered and
// their offsets checked against the text.
struct Collector {
    std::string_view text;
    std::vector<std::vector<Row>> held;
    std::vector<std::vector<std::size_t>> offsets;
    std::vector<Row> rows;
    std::size_t misplaced = 0; // rows whose offset does not point at their text
    std::size_t merges = 0;

    Collector(std::string_view t, std::size_t n) : text(t), held(n), offsets(n) {}

    VELK::Parallel_sink sink()
    {
        VELK::Parallel_sink s;
        s.row = [this](std::size_t slot, const VELK::Point_row& row, std::size_t offset) {
            held[slot].push_back({row, std::string(row.text)});
            offsets[slot].push_back(offset);
        };
        s.merge = [this](std::size_t slot, std::size_t first_line, std::size_t part_offset) {
            ++merges;
            for (std::size_t i = 0; i < held[slot].size(); ++i) {
                Row r = held[slot][i];
                r.values.line += first_line - 1;
                const std::size_t at = part_offset + offsets[slot][i];
                if (offsets[slot][i] != std::size_t(-1)
                    && text.substr(std::min(at, text.size()), r.text.size()) != r.text)
                    ++misplaced;
                rows.push_back(std::move(r));
            }
            held[slot].clear();
            offsets[slot].clear();
        };
        return s;
    }
};

// The text given block after block of block bytes.
VELK::Block_source blocks_of(std::string_view text, std::size_t block, std::size_t& at)
{
    return [text, block, &at](char* buffer, std::size_t size) {
        const std::size_t n = std::min({size, block, text.size() - at});
        std::memcpy(buffer, text.data() + at, n);
        at += n;
        return n;
    };
}

// The text read at positions, at most most bytes a call (as a read may
// return fewer than asked).
VELK::Positioned_source positions_of(std::string_view text, std::size_t most)
{
    return [text, most](char* buffer, std::size_t size, std::uint64_t offset) {
        if (offset >= text.size())
            return std::size_t(0);
        const std::size_t n = std::min({size, most, text.size() - std::size_t(offset)});
        std::memcpy(buffer, text.data() + offset, n);
        return n;
    };
}

QByteArray file_bytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A text of many rows with a random form (header or not, delimiter, line
// ends, comments, blank lines) and, at random places, the faults a reader
// meets: fields that are no numbers, missing and extra fields, bad quotes,
// a NUL byte.
QByteArray generated_text(unsigned seed, int rows, double fault_rate)
{
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> uniform(0, 1);
    const char delimiters[] = {',', ';', '\t', ' '};
    const char d = delimiters[rng() % 4];
    const bool comma = (d == ';' || d == '\t') && rng() % 2;
    const char* const eol = rng() % 3 == 0 ? "\r\n" : "\n";
    std::string text;
    if (rng() % 4 == 0)
        text += "\xEF\xBB\xBF";
    if (rng() % 2) {
        text += rng() % 2 ? "x" : "\"x\"";
        text += d;
        text += "y";
        if (rng() % 2)
            text += std::string(1, d) + "note";
        text += eol;
    }
    const auto number = [&](double v) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, rng() % 2 ? "%.17g" : "%.3f", v);
        std::string s = buffer;
        if (comma)
            std::replace(s.begin(), s.end(), '.', ',');
        return s;
    };
    for (int i = 0; i < rows; ++i) {
        if (uniform(rng) < 0.03)
            text += rng() % 2 ? std::string("# a comment") + eol : std::string(eol);
        std::string x = number(uniform(rng) * 200 - 100), y = number(uniform(rng) * 1e6);
        std::string line = x + d + y;
        if (uniform(rng) < fault_rate) {
            switch (rng() % 6) {
            case 0:
                line = "abc" + std::string(1, d) + y;
                break;
            case 1:
                line = x;
                break;
            case 2:
                line = x + d + y + d + "7" + d + "8" + d + "9";
                break;
            case 3:
                line = "\"" + x + d + y;
                break;
            case 4:
                line = x + d + "1e999";
                break;
            case 5:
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

void compare(const Read& one, const VELK::Point_file_result& result, const Collector& c, const QString& where)
{
    QVERIFY2(result_text::result_lines(result) == result_text::result_lines(one.result),
             qPrintable(where + "\n" + result_text::result_lines(result).join("\n") + "\n---\n"
                        + result_text::result_lines(one.result).join("\n")));
    if (one.result.ok())
        QVERIFY2(result_text::rows_text(c.rows) == result_text::rows_text(one.rows), qPrintable(where));
    QCOMPARE(c.misplaced, std::size_t(0));
}

} // namespace

class Test_parallel_read : public QObject {
    Q_OBJECT

    static void texts()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("skip");
        const QDir corpus(qEnvironmentVariable("VELK_SOURCE_DIR") + QStringLiteral("/pointfile/fuzz/corpus"));
        const QStringList files = corpus.entryList(QDir::Files, QDir::Name);
        QVERIFY(files.size() >= 10);
        for (const QString& name : files) {
            const QByteArray text = file_bytes(corpus.filePath(name));
            QTest::newRow(qPrintable(name)) << text << false;
            QTest::newRow(qPrintable(name + QStringLiteral(", skipping bad rows"))) << text << true;
        }
        for (unsigned seed = 1; seed <= 24; ++seed) {
            const double rate = seed % 4 == 0 ? 0 : seed % 4 == 1 ? 0.005 : 0.05;
            const QByteArray text = generated_text(seed, 120, rate);
            QTest::newRow(qPrintable(QStringLiteral("generated %1, faults %2").arg(seed).arg(rate))) << text << false;
            QTest::newRow(qPrintable(QStringLiteral("generated %1, faults %2, skipping").arg(seed).arg(rate)))
                << text << (seed % 2 == 0);
        }
        QTest::newRow("a line longer than the blocks")
            << QByteArray("x,y\n1,2\n" + QByteArray(100, '3') + ",4\n5,6\n") << false;
        QTest::newRow("header only") << QByteArray("x,y\n") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("NUL in the head") << QByteArray("x,\0y\n1,2\n3,4\n", 13) << false;
        QTest::newRow("every row fails") << QByteArray("a,b\nq,1\nr,2\ns,3\n") << false;
        QTest::newRow("every row skipped") << QByteArray("x,y\nq,1\nr,2\ns,3\n") << true;
    }

private slots:
    void fromBlocks_data() { texts(); }

    // From blocks of 1 to 4096 bytes, on 1 to 4 threads.
    void fromBlocks()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, skip);
        VELK::Point_file_options options;
        options.skip_bad_rows = skip;
        const std::string_view whole(text.constData(), std::size_t(text.size()));
        const Read one = read_sequentially(whole, options);
        for (const std::size_t block : {1, 2, 3, 7, 64, 4096})
            for (const unsigned threads : {1u, 2u, 4u}) {
                VELK::Parallel_read_options how;
                how.block_size = block;
                how.threads = threads;
                Collector c(whole, VELK::parallel_slots(how));
                std::size_t at = 0;
                const VELK::Point_file_result result =
                    VELK::read_in_parallel(blocks_of(whole, block, at), options, c.sink(), how);
                compare(one, result, c, QStringLiteral("blocks of %1, %2 threads").arg(block).arg(threads));
                if (QTest::currentTestFailed())
                    return;
            }
    }

    void fromPositions_data() { texts(); }

    // Read at positions by the threads themselves, in stretches of 1 to
    // 4096 bytes, the source giving at most 3 bytes or a whole block a call.
    void fromPositions()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, skip);
        VELK::Point_file_options options;
        options.skip_bad_rows = skip;
        const std::string_view whole(text.constData(), std::size_t(text.size()));
        const Read one = read_sequentially(whole, options);
        for (const std::size_t block : {1, 2, 5, 64, 4096})
            for (const std::size_t most : {std::size_t(3), std::size_t(1) << 20}) {
                VELK::Parallel_read_options how;
                how.block_size = block;
                how.threads = 3;
                Collector c(whole, VELK::parallel_slots(how));
                const VELK::Point_file_result result =
                    VELK::read_in_parallel(positions_of(whole, most), whole.size(), options, c.sink(), how);
                compare(one, result, c, QStringLiteral("stretches of %1, %2 bytes a read").arg(block).arg(most));
                if (QTest::currentTestFailed())
                    return;
            }
    }

    void fromMemory_data() { texts(); }

    // A text in memory, in parts of about 1 to 4096 bytes.
    void fromMemory()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, skip);
        VELK::Point_file_options options;
        options.skip_bad_rows = skip;
        const std::string_view whole(text.constData(), std::size_t(text.size()));
        const Read one = read_sequentially(whole, options);
        for (const std::size_t block : {1, 5, 64, 4096}) {
            VELK::Parallel_read_options how;
            how.block_size = block;
            how.threads = 3;
            Collector c(whole, VELK::parallel_slots(how));
            const VELK::Point_file_result result = VELK::read_in_parallel(whole, options, c.sink(), how);
            compare(one, result, c, QStringLiteral("parts of %1").arg(block));
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Options that choose columns, the delimiter and the decimal mark are
    // those of every part.
    void withOptions()
    {
        const QByteArray text = "id;time;temp;w\n1;0,5;20,1;2\n2;1,5;x;1\n3;2,5;22,4;3\n4;3;23;-1\n5;4;24;1\n";
        VELK::Point_file_options options;
        options.x = VELK::column_choice("time");
        options.y = VELK::column_choice("3");
        options.weight = VELK::column_choice("w");
        for (const bool skip : {false, true}) {
            options.skip_bad_rows = skip;
            const std::string_view whole(text.constData(), std::size_t(text.size()));
            const Read one = read_sequentially(whole, options);
            VELK::Parallel_read_options how;
            how.block_size = 3;
            how.threads = 2;
            Collector c(whole, VELK::parallel_slots(how));
            std::size_t at = 0;
            compare(one, VELK::read_in_parallel(blocks_of(whole, 3, at), options, c.sink(), how), c,
                    QStringLiteral("skip %1").arg(skip));
        }
    }

    // A head longer than the limit is read as it comes by the sequential
    // reader.
    void longHead()
    {
        std::string text = "x,y\n";
        while (text.size() <= VELK::parallel_head_limit)
            text += "# a comment line that goes on for a while, and another, and another\n";
        text += "1,2\n3,4\nq,5\n";
        const Read one = read_sequentially(text, {});
        VELK::Parallel_read_options how;
        how.block_size = std::size_t(1) << 20;
        how.threads = 2;
        Collector c(text, VELK::parallel_slots(how));
        std::size_t at = 0;
        compare(one, VELK::read_in_parallel(blocks_of(text, how.block_size, at), {}, c.sink(), how), c, "long head");
    }

    // Progress is told after each part; false stops the reading, with a
    // cancelled result.
    void cancelled()
    {
        const QByteArray text = generated_text(4, 2000, 0);
        const std::string_view whole(text.constData(), std::size_t(text.size()));
        VELK::Parallel_read_options how;
        how.block_size = 100;
        how.threads = 4;
        how.total = whole.size();
        std::size_t calls = 0, last = 0;
        how.progress = [&](std::size_t done, std::size_t total) {
            last = done;
            return total == whole.size() && ++calls < 5;
        };
        Collector c(whole, VELK::parallel_slots(how));
        std::size_t at = 0;
        const VELK::Point_file_result result = VELK::read_in_parallel(blocks_of(whole, 100, at), {}, c.sink(), how);
        QVERIFY(result.cancelled);
        QVERIFY(!result.ok());
        QCOMPARE(calls, std::size_t(5));
        QVERIFY(last > 0 && last < whole.size());
        how.progress = [](std::size_t, std::size_t) { return true; };
        Collector all(whole, VELK::parallel_slots(how));
        QVERIFY(VELK::read_in_parallel(whole, {}, all.sink(), how).ok());
        QCOMPARE(all.rows.size(), std::size_t(2000));
    }

    // A sink that throws: the exception comes out of the reading after
    // every thread has ended.
    void sinkThrows()
    {
        const QByteArray text = generated_text(8, 3000, 0);
        const std::string_view whole(text.constData(), std::size_t(text.size()));
        VELK::Parallel_read_options how;
        how.block_size = 512;
        how.threads = 4;
        VELK::Parallel_sink sink;
        std::atomic<int> rows{0};
        sink.row = [&](std::size_t, const VELK::Point_row&, std::size_t) {
            if (++rows == 1000)
                throw std::runtime_error("full");
        };
        sink.merge = [](std::size_t, std::size_t, std::size_t) {};
        bool thrown = false;
        try {
            VELK::read_in_parallel(whole, {}, sink, how);
        } catch (const std::runtime_error&) {
            thrown = true;
        }
        QVERIFY(thrown);
    }
};

VELK_TEST(Test_parallel_read)
#include "test_parallel_read.moc"
