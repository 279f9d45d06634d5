// The quick way to the numbers of a plain "x,y" line: the same doubles, to
// the bit, and the same line ends as std::from_chars and the line reader's
// general way give, for seeded random numbers of every length and power,
// for the values that lie exactly halfway between two doubles, and for the
// lines it must leave to the general way; and through the reader, whose
// quick way may be built for the machine's fused multiply-add.
#include "velk_test.h"

#include "pointfile/decimal_number.h"
#include "pointfile/plain_line.h"
#include "pointfile/point_file.h"

#include <QtTest>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

double by_from_chars(const std::string& text)
{
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

// A number as files write it: printed doubles of every kind, or digits at
// random with a point, a sign and leading zeros.
std::string random_number(std::mt19937_64& random)
{
    char buffer[64];
    switch (random() % 5) {
    case 0: {
        const std::uint64_t bits = random();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        std::snprintf(buffer, sizeof buffer, "%.17g", std::isfinite(d) ? d : 1.0);
        return buffer;
    }
    case 1:
        std::snprintf(buffer, sizeof buffer, "%.*g", int(1 + random() % 18),
                      std::uniform_real_distribution<double>(-5000, 5000)(random));
        return buffer;
    case 2:
        std::snprintf(buffer, sizeof buffer, "%.*f", int(random() % 22),
                      std::uniform_real_distribution<double>(-2, 2)(random));
        return buffer;
    default: {
        std::string t = random() % 2 ? "-" : "";
        const int digits = int(random() % 23), point = int(random() % std::uint64_t(digits + 2));
        for (int k = 0; k < digits; ++k) {
            if (k == point)
                t += '.';
            t += char('0' + (random() % 3 == 0 ? 0 : random() % 10));
        }
        return t;
    }
    }
}

// The line [p, ...) read the general way: x up to the delimiter, y up to
// the line end, each by std::from_chars; false when that fails.
bool general_way(const char* p, const char* end, char delimiter, double& x, double& y, const char*& next)
{
    const std::from_chars_result rx = std::from_chars(p, end, x);
    if (rx.ec != std::errc() || rx.ptr == end || *rx.ptr != delimiter)
        return false;
    const std::from_chars_result ry = std::from_chars(rx.ptr + 1, end, y);
    const char* q = ry.ptr;
    if (ry.ec != std::errc() || !std::isfinite(x) || !std::isfinite(y))
        return false;
    if (q < end && *q == '\n')
        next = q + 1;
    else if (q + 1 < end && q[0] == '\r' && q[1] == '\n')
        next = q + 2;
    else
        return false;
    return true;
}

} // namespace

class Test_plain_line : public QObject {
    Q_OBJECT
private slots:
    // w·10^power against std::from_chars of "we power": random w of 1 to
    // 19 digits and powers -27..27; multiples of powers of five (exact
    // quotients, and ties once halved); the neighbours of 2^53.
    void decimal_value_is_the_nearest_double()
    {
        std::mt19937_64 random(20270103);
        int wrong = 0, checked = 0;
        const auto check = [&](std::uint64_t w, int power) {
            const std::string text = std::to_string(w) + "e" + std::to_string(power);
            ++checked;
            if (!same_bits(VELK::point_text::decimal_value(w, power), by_from_chars(text)) && ++wrong <= 5)
                qWarning("wrong value of %s", text.c_str());
        };
        for (int i = 0; i < 400000; ++i) {
            std::uint64_t cap = 1;
            for (int d = int(1 + random() % 19); d > 0; --d)
                cap *= 10;
            check(std::max<std::uint64_t>(1, random() % cap), int(random() % 55) - 27);
        }
        for (int k = 1; k <= 27; ++k) {
            const std::uint64_t five = VELK::point_text::internal::powers_of_five[k];
            for (std::uint64_t m = 1; m < 3000; ++m) {
                for (const std::uint64_t f : {m, (std::uint64_t(1) << 53) + 2 * m + 1}) {
                    const unsigned __int128 w = static_cast<unsigned __int128>(five) * f;
                    if (w < 10000000000000000000u)
                        check(std::uint64_t(w), -k);
                }
            }
        }
        for (int power = 0; power <= 27; ++power)
            for (std::uint64_t m = (std::uint64_t(1) << 53) - 300; m < (std::uint64_t(1) << 53) + 300; ++m)
                check(m, power), check(m, -power);
        QCOMPARE(wrong, 0);
        QVERIFY(checked > 500000);
    }

    // The decimals of at most 19 digits nearest to the point halfway
    // between a double and the next, and their neighbours: the quick way's
    // quotient by a power of ten lies within a hair of a tie there, where it
    // must leave the rounding to the exact way. Seeded random doubles of
    // every size a plain line holds, with 0 to 19 digits after the point;
    // read by the quick way itself and through the reader (built for the
    // machine's multiply-add, where the compiler may fuse the quotient's
    // last steps).
    void near_ties_read_as_from_chars_reads_them()
    {
        std::mt19937_64 random(20270104);
        std::vector<std::string> numbers;
        for (int i = 0; i < 100000; ++i) {
            const int k = int(random() % 20);
            // d = m·2^e, m of 53 bits: the midpoint (2m + 1)·2^(e - 1),
            // times 10^k = (2m + 1)·5^k·2^(e - 1 + k).
            const std::uint64_t m = (std::uint64_t(1) << 52) | (random() >> 12);
            const int e = int(random() % 64) - 52 - int(std::lround(k * 3.3219280948873622)) - 1;
            const unsigned __int128 odd =
                static_cast<unsigned __int128>(2 * m + 1) * VELK::point_text::internal::powers_of_five[k];
            const int shift = e - 1 + k;
            if (shift >= 20)
                continue; // far beyond 19 digits
            // The decimal just below the midpoint, and its neighbours.
            const unsigned __int128 n = shift >= 0 ? odd << shift : odd >> std::min(-shift, 127);
            for (unsigned __int128 w = n == 0 ? 1 : n - 1; w <= n + 2; ++w) {
                if (w >= 10000000000000000000u)
                    break;
                std::string digits = std::to_string(std::uint64_t(w));
                if (int(digits.size()) <= k)
                    digits.insert(0, std::size_t(k + 1) - digits.size(), '0');
                if (k > 0)
                    digits.insert(digits.size() - std::size_t(k), 1, '.');
                if (digits.size() - (k > 0) <= 19) // else a leading zero made it 20 digits
                    numbers.push_back((random() % 2 ? "-" : "") + digits);
            }
        }
        int wrong = 0, quick = 0;
        std::string text = "x,y\n";
        for (const std::string& number : numbers) {
            const std::string line = number + ",1\n";
            text += line;
            const std::string padded = line + std::string(VELK::point_text::plain_line_room, '7');
            double x = 0, y = 0;
            const char* number_end = nullptr;
            const char* next =
                VELK::point_text::quick_plain_line(padded.data(), padded.data() + padded.size(), ',', x, y, number_end);
            if (!next)
                continue;
            ++quick;
            if ((next != padded.data() + line.size() || !same_bits(x, by_from_chars(number))) && ++wrong <= 5)
                qWarning("read otherwise: %s", number.c_str());
        }
        QCOMPARE(wrong, 0);
        QVERIFY2(quick > 250000, qPrintable(QStringLiteral("%1 numbers read the quick way").arg(quick)));
        const VELK::Point_file_result r = VELK::read_points(text);
        QVERIFY(r.ok());
        QCOMPARE(r.points.size(), numbers.size());
        for (std::size_t i = 0; i < numbers.size(); ++i)
            if (!same_bits(r.points[i].x, by_from_chars(numbers[i])) && ++wrong <= 5)
                qWarning("read otherwise by the reader: %s", numbers[i].c_str());
        QCOMPARE(wrong, 0);
    }

    // Random lines: whatever the quick way reads, the general way reads to
    // the same bits and the same next line; and it reads most plain lines.
    void random_lines_read_as_the_general_way_reads_them()
    {
        std::mt19937_64 random(7);
        int wrong = 0, quick = 0, plain = 0;
        for (int i = 0; i < 300000; ++i) {
            const char delimiter = random() % 4 ? ',' : ';';
            std::string line = random_number(random) + delimiter + random_number(random);
            if (random() % 30 == 0)
                line.insert(std::size_t(random() % (line.size() + 1)), 1, "+- .xe\r\t"[random() % 8]);
            line += random() % 8 ? "\n" : random() % 2 ? "\r\n" : "\r";
            const std::string text = line + std::string(VELK::point_text::plain_line_room, '7');
            const char* p = text.data();
            const char* end = p + text.size();
            double x = 0, y = 0, gx = 0, gy = 0;
            const char *number_end = nullptr, *general_next = nullptr;
            const char* next = VELK::point_text::quick_plain_line(p, end, delimiter, x, y, number_end);
            const bool general = general_way(p, end, delimiter, gx, gy, general_next);
            plain += general;
            if (!next)
                continue;
            ++quick;
            if ((!general || next != general_next || !same_bits(x, gx) || !same_bits(y, gy)) && ++wrong <= 5)
                qWarning("read otherwise: %s", line.c_str());
        }
        QCOMPARE(wrong, 0);
        QVERIFY2(quick > plain / 3,
                 qPrintable(QStringLiteral("%1 of %2 plain lines read the quick way").arg(quick).arg(plain)));
    }

    void lines_left_to_the_general_way_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("quick");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::newRow("plain") << QByteArray("969.12437899247425,-523.30446559347229\n") << true << 969.12437899247425
                               << -523.30446559347229;
        QTest::newRow("CR LF") << QByteArray("1,2\r\n") << true << 1.0 << 2.0;
        QTest::newRow("points at either end") << QByteArray("1.,.5\n") << true << 1.0 << 0.5;
        QTest::newRow("negative zeros") << QByteArray("-0,-0.000\n") << true << -0.0 << -0.0;
        QTest::newRow("19 digits") << QByteArray("1234567890123456789,-.1234567890123456789\n") << true
                                   << 1234567890123456789.0 << -.1234567890123456789;
        QTest::newRow("20 digits") << QByteArray("12345678901234567890,1\n") << false << 0.0 << 0.0;
        QTest::newRow("exponent") << QByteArray("1e5,2\n") << false << 0.0 << 0.0;
        QTest::newRow("plus") << QByteArray("+1,2\n") << false << 0.0 << 0.0;
        QTest::newRow("blank") << QByteArray("1, 2\n") << false << 0.0 << 0.0;
        QTest::newRow("third field") << QByteArray("1,2,3\n") << false << 0.0 << 0.0;
        QTest::newRow("two points") << QByteArray("1..2,3\n") << false << 0.0 << 0.0;
        QTest::newRow("minus alone") << QByteArray("-,1\n") << false << 0.0 << 0.0;
        QTest::newRow("no x") << QByteArray(",1\n") << false << 0.0 << 0.0;
        QTest::newRow("no y") << QByteArray("1,\n") << false << 0.0 << 0.0;
        QTest::newRow("point alone") << QByteArray("1,.\n") << false << 0.0 << 0.0;
        QTest::newRow("CR alone") << QByteArray("1,2\r3,4\n") << false << 0.0 << 0.0;
        QTest::newRow("other delimiter") << QByteArray("1;2\n") << false << 0.0 << 0.0;
        QTest::newRow("line of 64 bytes") << QByteArray("1." + QByteArray(60, '1') + ",2\n") << false << 0.0 << 0.0;
        QTest::newRow("byte above 0x7F") << QByteArray("1\xC3\xA9,2\n") << false << 0.0 << 0.0;
    }

    void lines_left_to_the_general_way()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, quick);
        QFETCH(double, x);
        QFETCH(double, y);
        const QByteArray text = line + QByteArray(VELK::point_text::plain_line_room, '7');
        double read_x = 0, read_y = 0;
        const char* number_end = nullptr;
        const char* next = VELK::point_text::quick_plain_line(text.constData(), text.constData() + text.size(), ',',
                                                              read_x, read_y, number_end);
        QCOMPARE(next != nullptr, quick);
        if (!quick)
            return;
        QCOMPARE(next, text.constData() + line.size());
        QVERIFY(same_bits(read_x, x));
        QVERIFY(same_bits(read_y, y));
    }

    // Through the reader (read_lines, the machine's build of it): a text of
    // random plain lines gives the points std::from_chars gives, and so does
    // its last line, too short for the quick way.
    void reader_reads_the_points_from_chars_reads()
    {
        std::mt19937_64 random(11);
        std::string text = "x,y\n";
        std::vector<std::pair<double, double>> expected;
        for (int i = 0; i < 50000; ++i) {
            std::string x = random_number(random), y = random_number(random);
            if (x.empty() || y.empty() || x == "-" || y == "-" || x == "." || y == "." || x == "-." || y == "-.")
                continue;
            text += x + ',' + y + '\n';
            expected.emplace_back(by_from_chars(x), by_from_chars(y));
        }
        const VELK::Point_file_result r = VELK::read_points(text);
        QVERIFY(r.ok());
        QCOMPARE(r.points.size(), expected.size());
        int wrong = 0;
        for (std::size_t i = 0; i < expected.size(); ++i)
            wrong += !same_bits(r.points[i].x, expected[i].first) || !same_bits(r.points[i].y, expected[i].second);
        QCOMPARE(wrong, 0);
    }
};

VELK_TEST(Test_plain_line)
#include "test_plain_line.moc"
