// Point files: what each small file reads as, or which errors it gives, and
// the writer's text reading back bit for bit.
#include "velk_test.h"

#include "pointfile/point_file.h"

#include <QtTest>

#include <cfloat>
#include <cstring>
#include <limits>
#include <random>

using VELK::Point_xy;

namespace {

// Gives the raw bit pattern of a double, so that -0.0 and 0.0 count as different and a value one
// unit off in its last place is caught. The memcpy is the well-defined way to reinterpret the
// bytes; a pointer cast would break aliasing rules.
std::uint64_t bits(double v)
{
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// "x y" pairs, bit-exact, as one comparable text.
QString shown(const std::vector<Point_xy>& points)
{
    // Each coordinate becomes 16 zero-padded hex digits, so two texts are equal exactly when the
    // points agree in number, order and bits. No points give an empty string.
    QStringList out;
    for (const Point_xy& p : points)
        out << QStringLiteral("%1 %2")
                   .arg(bits(p.x), 16, 16, QLatin1Char('0'))
                   .arg(bits(p.y), 16, 16, QLatin1Char('0'));
    return out.join(QLatin1Char('|'));
}

// Lets the data rows pass brace lists. The explicit vector matters: handing the initializer_list
// on as it is would pick this same overload again and recurse without end.
QString shown(std::initializer_list<Point_xy> points) { return shown(std::vector<Point_xy>(points)); }

// Turns the errors into their user-visible texts, in the order the reader gives them, so a failed
// comparison prints the messages themselves.
QStringList described(const VELK::Point_file_result& r)
{
    QStringList out;
    for (const auto& e : r.errors)
        out << QString::fromStdString(VELK::describe(e));
    return out;
}

QByteArray repeated(const char* line, int times)
{
    QByteArray out;
    for (int i = 0; i < times; ++i)
        out += line;
    return out;
}

} // namespace

// Qt Test runs the private slots as test functions. A slot whose name ends in _data fills the
// table for the slot of the same name without the ending, which then runs once per row; the names
// in QFETCH must match the column names given there. A failed QCOMPARE or QVERIFY returns from the
// slot at once, so later lines may rely on earlier checks.
class Test_point_file : public QObject {
    Q_OBJECT
private slots:
    void reads_data();
    void reads();
    void errors_data();
    void errors();
    void round_trip();
    void writer_text();
    void progress_and_cancel();
    void format_data();
    void format();
    void written_back_data();
    void written_back();
    void read_in_blocks_data();
    void read_in_blocks();
    void refused_in_the_first_block();
    void error_groups();
};

void Test_point_file::reads_data()
{
    // The expected points travel as the text made by shown(), so the comparison is bit-exact and
    // the column needs no metatype for a vector of points.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("points");

    const QString one_two = shown({{1, 2}});
    const QString two = shown({{1, 2}, {3, 4}});
    QTest::newRow("comma") << QByteArray("1,2\n3,4\n") << two;
    QTest::newRow("no line end at the end") << QByteArray("1,2\n3,4") << two;
    QTest::newRow("CRLF") << QByteArray("x,y\r\n1,2\r\n3,4\r\n") << two;
    // The text ends in a bare CR. It must be dropped as part of a line end although no LF follows,
    // or the last field would be "4\r" and no number.
    QTest::newRow("CRLF, the last line's LF missing") << QByteArray("1,2\r\n3,4\r") << two;
    QTest::newRow("blanks after the numbers") << QByteArray("1,2 \n3,4\t\r\n") << two;
    QTest::newRow("byte-order mark and header") << QByteArray("\xEF\xBB\xBFx,y\n1,2\n") << one_two;
    // The literal is split because a hex escape takes in every hex digit after it: written in one
    // piece, \xBF would swallow the 1 of "1,2". In the row above, the x after \xBF is no hex
    // digit, so one piece will do.
    QTest::newRow("byte-order mark, no header") << QByteArray("\xEF\xBB\xBF"
                                                              "1,2\n")
                                                << one_two;
    QTest::newRow("semicolons, decimal commas") << QByteArray("x;y\r\n1,5;-2,25\r\n") << shown({{1.5, -2.25}});
    // A tab outranks a comma as the delimiter: "1,5\t2" is 1.5 and 2, not three fields.
    QTest::newRow("tabs, decimal commas") << QByteArray("1,5\t2\n") << shown({{1.5, 2}});
    QTest::newRow("tabs") << QByteArray("x\ty\n1.5\t2\n") << shown({{1.5, 2}});
    // Leading blanks make no empty first field, and a mixed run of spaces and tabs separates just
    // once.
    QTest::newRow("runs of blanks") << QByteArray("  1   2\n3\t \t4 \n") << two;
    QTest::newRow("comments and blank lines") << QByteArray("# points\n\n \t\n1,2\n  # more\n3,4\n\n") << two;
    QTest::newRow("quoted fields") << QByteArray("\"x\",\"y\"\n\"1\", \"2\" \n") << one_two;
    QTest::newRow("quoted decimal commas") << QByteArray("\"1,5\";\"2\"\n") << shown({{1.5, 2}});
    // The header decides which column is x: under "y,x" the line "1,2" is x = 2, y = 1.
    QTest::newRow("header y before x") << QByteArray("y,x\n1,2\n") << shown({{2, 1}});
    // Column names match whatever their case, and the text "first" in the Name column is no error,
    // since just the x and y columns are read as numbers.
    QTest::newRow("header in capitals among others") << QByteArray("Name;Y;X\nfirst;1;2\n") << shown({{2, 1}});
    // With no x or y among the names, the first two columns are taken.
    QTest::newRow("header naming neither") << QByteArray("a,b,c\n1,2,3\n") << one_two;
    QTest::newRow("further columns ignored") << QByteArray("1,2,3,junk\n") << one_two;
    QTest::newRow("blanks around fields") << QByteArray(" 1 ,  2 \n") << one_two;
    QTest::newRow("signs and exponents") << QByteArray("+1e3,-2.5E-3\n.5,5.\n") << shown({{1000, -0.0025}, {0.5, 5}});
    // -4.9e-324 is not exactly a double; it must round to the nearest one, the smallest subnormal.
    // The other three literals pin 0.1 and both ends of the normal range.
    QTest::newRow("exactly rounded") << QByteArray("0.1,2.2250738585072014e-308\n1.7976931348623157e308,-4.9e-324\n")
                                     << shown({{0.1, DBL_MIN}, {DBL_MAX, -std::numeric_limits<double>::denorm_min()}});
    // Underflow is accepted and keeps its sign, so the second value is -0.0. Overflow is treated
    // otherwise: 1e999 is an error in errors_data().
    QTest::newRow("below the smallest number is zero")
        << QByteArray("1e-400,-0.00000001e-330\n") << shown({{0.0, -0.0}});
    // A million ones are about 1.11e999999, far beyond a double, and the exponent brings that back
    // to 1.11. Digits and exponent must be weighed together; judging either alone would give an
    // overflow or a zero.
    QTest::newRow("a million characters of digits")
        << (QByteArray(1000000, '1') + "e-999999,2\n") << shown({{1.1111111111111112, 2}});
}

void Test_point_file::reads()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, points);
    const VELK::Point_file_result r = VELK::read_points(std::string_view(text.constData(), std::size_t(text.size())));
    // The errors are compared before ok(), so a failure shows which message came up and not merely
    // that something went wrong.
    QCOMPARE(described(r), QStringList());
    QVERIFY(r.ok());
    QCOMPARE(shown(r.points), points);

    // Handed to a sink as they are read: the same points in the same order.
    std::vector<Point_xy> handed;
    // The sink variant hands each point to the callback and leaves the result's own vector empty,
    // which the check below insists on.
    const VELK::Point_file_result s = VELK::read_points_into(
        std::string_view(text.constData(), std::size_t(text.size())), [&handed](double x, double y) {
            handed.push_back({x, y});
        });
    QVERIFY(s.ok() && s.points.empty());
    QCOMPARE(shown(handed), points);
}

void Test_point_file::errors_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("errors");
    // The total number of errors, which can exceed the length of the list, because at most twenty
    // are listed.
    QTest::addColumn<int>("count");

    // Two forms of place appear in this table: "line: field n" when one field is at fault, and
    // "line:column" when the fault belongs to the line or the file. With a header, the field's
    // column name follows in brackets.
    QTest::newRow("not a number") << QByteArray("1,2\n3,abc\n") << QStringList{"2: field 2: not a number: 'abc'"} << 1;
    QTest::newRow("both fields wrong") << QByteArray("1,2\n-,e5\n")
                                       << QStringList{"2: field 1: not a number: '-'", "2: field 2: not a number: 'e5'"}
                                       << 2;
    QTest::newRow("nan") << QByteArray("nan,1\n") << QStringList{"1: field 1: not a finite number: 'nan'"} << 1;
    QTest::newRow("infinity") << QByteArray("1;-inf\n") << QStringList{"1: field 2: not a finite number: '-inf'"} << 1;
    QTest::newRow("overflowing exponent")
        << QByteArray("x,y\n1e999,1\n") << QStringList{"2: field 1 ('x'): number out of range: '1e999'"} << 1;
    // The column points just past the end of the line, where the missing field would start: "3" is
    // one character long, so column 2.
    QTest::newRow("one field") << QByteArray("1,2\n3\n") << QStringList{"2:2: fewer than two fields: '3'"} << 1;
    QTest::newRow("empty field") << QByteArray("1,\n") << QStringList{"1: field 2: empty field"} << 1;
    // y is the fourth column and the line has three fields. Two numbers are there, but not in the
    // columns the header names. The place is column 6, one past the five characters of "1,2,3".
    QTest::newRow("header's columns missing")
        << QByteArray("a,b,x,y\n1,2,3\n")
        << QStringList{"2:6: fewer fields than the header's x and y columns need: '1,2,3'"} << 1;
    QTest::newRow("empty file") << QByteArray() << QStringList{"1:1: the file is empty"} << 1;
    QTest::newRow("byte-order mark only") << QByteArray("\xEF\xBB\xBF") << QStringList{"1:1: the file is empty"} << 1;
    QTest::newRow("header only") << QByteArray("x,y\n") << QStringList{"1:1: only a header line, no points: 'x,y'"}
                                 << 1;
    QTest::newRow("header only after a comment")
        << QByteArray("# c\r\nX;Y\r\n\r\n") << QStringList{"2:1: only a header line, no points: 'X;Y'"} << 1;
    QTest::newRow("comments only") << QByteArray("# nothing\n\n") << QStringList{"1:1: no points in the file"} << 1;
    // The length is given because a QByteArray built from a plain literal stops at the first NUL
    // and would lose the very byte under test.
    QTest::newRow("NUL byte") << QByteArray("1,2\n3,\0\n", 8) << QStringList{"2:3: NUL byte: not a text file: '\\x00'"}
                              << 1;
    // Bytes that are not valid UTF-8 are shown as \xFF escapes, which keeps the message itself
    // valid text. The next row has valid UTF-8, which is shown as it stands.
    QTest::newRow("invalid UTF-8") << QByteArray("1,2\n\xff\xfe,2\n")
                                   << QStringList{"2: field 1: invalid UTF-8 in a number field: '\\xFF\\xFE'"} << 1;
    QTest::newRow("UTF-8 that is no number")
        << QByteArray("1,2\n\xc3\xa9,2\n") << QStringList{"2: field 1: not a number: '\xc3\xa9'"} << 1;
    // The quote swallows the comma and runs to the end of its line, so the message quotes the
    // whole rest, '"1,2'.
    QTest::newRow("no closing quote") << QByteArray("\"1,2\n") << QStringList{"1: field 1: no closing quote: '\"1,2'"}
                                      << 1;
    QTest::newRow("text after the closing quote")
        << QByteArray("1,2\n\"1\"x,2\n") << QStringList{"2: field 1: text after the closing quote: '\"1\"x,2'"} << 1;
    QTest::newRow("thousands separator") << QByteArray("1,000.5;2\n")
                                         << QStringList{"1: field 1: not a number: '1,000.5'"} << 1;
    QTest::newRow("decimal comma in a comma file")
        << QByteArray("1,5,2\n3,x\n") << QStringList{"2: field 2: not a number: 'x'"} << 1;
    // A CR with no LF after it ends no line inside a text. It stays in the field, "2\r3", and is
    // shown escaped.
    QTest::newRow("a lone CR inside a line")
        << QByteArray("1,2\r3,4\n") << QStringList{"1: field 2: not a number: '2\\x0D3'"} << 1;
    QTest::newRow("hexadecimal") << QByteArray("0x10,1\n") << QStringList{"1: field 1: not a number: '0x10'"} << 1;
    QTest::newRow("two signs") << QByteArray("+-1,2\n") << QStringList{"1: field 1: not a number: '+-1'"} << 1;
    QTest::newRow("a good line after a bad one")
        << QByteArray("1,2\nq,3\n4,5\n") << QStringList{"2: field 1: not a number: 'q'"} << 1;
    QTest::newRow("long text shortened") << QByteArray("1,2\n" + QByteArray(50, 'a') + ",1\n")
                                         << QStringList{"2: field 1: not a number: '" + QString(40, QLatin1Char('a'))
                                                        + "...'"}
                                         << 1;

    QStringList twenty;
    for (int line = 2; line < 22; ++line)
        twenty << QStringLiteral("%1: field 2: not a number: 'z'").arg(line);
    QTest::newRow("first twenty of thirty") << ("1,2\n" + repeated("1,z\n", 30)) << twenty << 30;
}

void Test_point_file::errors()
{
    QFETCH(QByteArray, text);
    QFETCH(QStringList, errors);
    QFETCH(int, count);
    // The explicit length carries NUL bytes through to the reader; a view built from the pointer
    // alone would end at the first one.
    const VELK::Point_file_result r = VELK::read_points(std::string_view(text.constData(), std::size_t(text.size())));
    QCOMPARE(described(r), errors);
    QCOMPARE(r.error_count, std::size_t(count));
    QVERIFY(!r.ok());
    QVERIFY(r.points.empty()); // all or nothing

    // A sink gets the same errors and no point after the first of them.
    std::size_t handed = 0;
    const VELK::Point_file_result s = VELK::read_points_into(
        std::string_view(text.constData(), std::size_t(text.size())), [&handed](double, double) { ++handed; });
    QCOMPARE(described(s), errors);
    QVERIFY(handed < std::size_t(errors.first().section(':', 0, 0).toInt())); // a point a line at most
}

void Test_point_file::round_trip()
{
    // Random bit patterns cover every exponent; the edges are added by name.
    std::mt19937_64 random(20261221);
    // Signed zeros, both ends of the normal range, and subnormals including the largest, DBL_MIN
    // less one step. 9007199254740993 is 2^53 + 1, which no double holds, so the literal is
    // already rounded before it is written; the text must give back that rounded value.
    std::vector<Point_xy> points = {
        {-0.0, 0.0},
        {DBL_MAX, -DBL_MAX},
        {DBL_MIN, -DBL_MIN},
        {std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min()},
        {DBL_MIN - std::numeric_limits<double>::denorm_min(), 1e-310},
        {0.1, 1.0 / 3},
        {9007199254740993.0, -123456789012345678.0},
    };
    // Draws 64 random bits until they form a finite double. Patterns with all exponent bits set
    // are infinities or NaNs, which the reader refuses, so they are thrown away.
    auto finite = [&] {
        for (;;) {
            const std::uint64_t b = random();
            double v;
            std::memcpy(&v, &b, sizeof v);
            if (std::isfinite(v))
                return v;
        }
    };
    // Random bit patterns spread evenly over the exponents, so few have an everyday size. This
    // second set covers ordinary coordinates with full mantissas.
    std::uniform_real_distribution<double> plain(-1000, 1000);
    for (int i = 0; i < 5000; ++i)
        points.push_back({finite(), finite()});
    for (int i = 0; i < 5000; ++i)
        points.push_back({plain(random), plain(random)});

    const std::string text = VELK::write_points(points);
    const VELK::Point_file_result r = VELK::read_points(text);
    QCOMPARE(described(r), QStringList());
    // Must come before the loop: it returns on a mismatch, which keeps r.points[i] within range.
    QCOMPARE(r.points.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Compared by bits, since == would let a -0.0 come back as 0.0.
        if (bits(r.points[i].x) != bits(points[i].x) || bits(r.points[i].y) != bits(points[i].y))
            QFAIL(qPrintable(QStringLiteral("point %1 changed: %2 %3")
                                 .arg(i)
                                 .arg(points[i].x, 0, 'g', 17)
                                 .arg(points[i].y, 0, 'g', 17)));
    }
}

void Test_point_file::writer_text()
{
    // Pins the exact text: the shortest digits that read back the same, so 0.1 and not seventeen
    // digits, and 5e-324 for the smallest subnormal. The sign of -0.0 is kept, and lines end in
    // LF.
    QCOMPARE(VELK::write_points({{1, -0.0}, {0.1, 1e300}, {-2.5, 5e-324}}),
             std::string("x,y\n1,-0\n0.1,1e+300\n-2.5,5e-324\n"));
    // No points still give the header. Such a text does not read back: the reader reports a file
    // with only a header line as an error.
    QCOMPARE(VELK::write_points({}), std::string("x,y\n"));
}

void Test_point_file::progress_and_cancel()
{
    const QByteArray text = "x,y\n" + repeated("1.5,2.5\n", 50000);
    const std::string_view view(text.constData(), std::size_t(text.size()));

    std::vector<std::size_t> seen;
    // The callback returns true to go on. Returning the comparison checks the total as well: a
    // wrong one would cancel the read and fail r.ok() below.
    VELK::Point_file_result r = VELK::read_points(view, [&](std::size_t done, std::size_t total) {
        seen.push_back(done);
        return total == view.size();
    });
    QVERIFY(r.ok());
    QCOMPARE(r.points.size(), std::size_t(50000));
    QCOMPARE(seen.size(), std::size_t(3)); // every 16384 lines
    QVERIFY(std::is_sorted(seen.begin(), seen.end()) && seen.back() < view.size());

    int calls = 0;
    // The first call returns true and the second false. Exactly two calls then show that the
    // reader stops at once and does not ask again.
    r = VELK::read_points(view, [&](std::size_t, std::size_t) { return ++calls < 2; });
    QVERIFY(r.cancelled);
    QVERIFY(!r.ok());
    // A cancelled read keeps no part of its points, though over 16384 lines had been read by then.
    QVERIFY(r.points.empty());
    QCOMPARE(calls, 2);
}

// The form a file was read in, as one comparable text.
QString format_text(const VELK::Point_file_format& f)
{
    // Tab and blank get names because they would be invisible in a failure message. Other
    // delimiters stand for themselves, so for a comma file the text starts ",, ": the comma, then
    // the separator of the joined list.
    const QString delimiter = f.delimiter == '\t'  ? QStringLiteral("tab")
                              : f.delimiter == ' ' ? QStringLiteral("blanks")
                                                   : QString(QLatin1Char(f.delimiter));
    QStringList names;
    for (const std::string& n : f.header)
        names << QString::fromStdString(n);
    QStringList out{delimiter};
    // Flags appear only when set, so a flag missing from an expected text asserts that it is
    // false.
    if (f.decimal_comma)
        out << QStringLiteral("decimal comma");
    if (f.crlf)
        out << QStringLiteral("CRLF");
    if (f.byte_order_mark)
        out << QStringLiteral("BOM");
    if (f.comments)
        out << QStringLiteral("comments");
    if (!f.header_line.empty())
        out << QStringLiteral("header [%1]").arg(names.join(QLatin1Char('|')));
    out << QStringLiteral("x %1 y %2").arg(f.x_column).arg(f.y_column) << QStringLiteral("%1 fields").arg(f.fields);
    if (f.other_fields)
        out << QStringLiteral("other fields");
    return out.join(QStringLiteral(", "));
}

void Test_point_file::format_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("format");
    QTest::newRow("plain") << QByteArray("x,y\n1,2\n") << ",, header [x|y], x 0 y 1, 2 fields";
    QTest::newRow("no header") << QByteArray("1,2\n3,4\n") << ",, x 0 y 1, 2 fields";
    // Columns count from 0, so x is 2 and y is 3. The id, Name and weight columns are what sets
    // "other fields".
    QTest::newRow("spreadsheet export") << QByteArray("id,Name,x,y,weight\r\n1,a,1,2,0.5\r\n")
                                        << ",, CRLF, header [id|Name|x|y|weight], x 2 y 3, 5 fields, other fields";
    QTest::newRow("semicolons, decimal commas")
        << QByteArray("x;y\n1,5;2\n") << ";, decimal comma, header [x|y], x 0 y 1, 2 fields";
    // A semicolon alone does not imply decimal commas; the numbers decide.
    QTest::newRow("semicolons, decimal points") << QByteArray("x;y\n1.5;2\n") << ";, header [x|y], x 0 y 1, 2 fields";
    QTest::newRow("names of their own") << QByteArray("time,temperature\n1,20\n")
                                        << ",, header [time|temperature], x 0 y 1, 2 fields";
    QTest::newRow("tabs, y first") << QByteArray("\xEF\xBB\xBFY\tX\n1\t2\n")
                                   << "tab, BOM, header [Y|X], x 1 y 0, 2 fields";
    QTest::newRow("blanks and comments") << QByteArray("# made by hand\n1  2\n")
                                         << "blanks, comments, x 0 y 1, 2 fields";
    QTest::newRow("a third field without a header")
        << QByteArray("1,2\n3,4,5\n") << ",, x 0 y 1, 3 fields, other fields";
    // Empty fields raise the count to 4 but hold nothing that could be lost, so "other fields"
    // stays unset. In the next row a name in the header is enough to set it, although the data
    // line has no third field.
    QTest::newRow("empty fields after the points") << QByteArray("1,2,,\n3,4\n") << ",, x 0 y 1, 4 fields";
    QTest::newRow("a third column named, empty")
        << QByteArray("x,y,note\n1,2\n") << ",, header [x|y|note], x 0 y 1, 3 fields, other fields";
}

void Test_point_file::format()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, format);
    const VELK::Point_file_result r = VELK::read_points(std::string_view(text.constData(), std::size_t(text.size())));
    QVERIFY(r.ok());
    QCOMPARE(format_text(r.format), format);
}

void Test_point_file::written_back_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("written"); // the same points in the form read
    QTest::newRow("plain") << QByteArray("x,y\n1,2\n") << QByteArray("x,y\n1,2\n");
    QTest::newRow("no header") << QByteArray("1,2\n3,4\n") << QByteArray("1,2\n3,4\n");
    QTest::newRow("CRLF") << QByteArray("x,y\r\n1,2\r\n") << QByteArray("x,y\r\n1,2\r\n");
    QTest::newRow("semicolons, decimal commas")
        << QByteArray("X;Y\r\n1,5;-2,25\r\n3;4\r\n") << QByteArray("X;Y\r\n1,5;-2,25\r\n3;4\r\n");
    QTest::newRow("tabs, decimal points") << QByteArray("x\ty\n1.5\t2\n") << QByteArray("x\ty\n1.5\t2\n");
    QTest::newRow("names of their own") << QByteArray("time,temperature\n1,20\n")
                                        << QByteArray("time,temperature\n1,20\n");
    // The header is kept as it was typed, quotes and inner blank included, and each point is
    // written y first to match it.
    QTest::newRow("y first, byte-order mark")
        << QByteArray("\xEF\xBB\xBF\"y\", \"x\"\n2,1\n") << QByteArray("\xEF\xBB\xBF\"y\", \"x\"\n2,1\n");
    // The header keeps its two blanks, but the numbers are joined by a single one.
    QTest::newRow("blanks") << QByteArray("x  y\n1   2\n") << QByteArray("x  y\n1 2\n");
    // Fields besides x and y cannot be written back: the header keeps the
    // two names, quoted where they need it.
    QTest::newRow("spreadsheet export") << QByteArray("id,Name,x,y,weight\r\n1,a,1,2,0.5\r\n")
                                        << QByteArray("x,y\r\n1,2\r\n");
    // "a;b" contains the delimiter and " c" starts with a blank, so both need their quotes to read
    // back as the same names. The third column is dropped.
    QTest::newRow("names that need quotes")
        << QByteArray("\"a;b\";\" c\";other\n1;2;3\n") << QByteArray("\"a;b\";\" c\"\n1;2\n");
    // The second name is empty. Without its quotes it would vanish among the blanks, and the
    // header would have one field.
    QTest::newRow("names with blanks") << QByteArray("\"first x\" \"\" z\n1 2 3\n")
                                       << QByteArray("\"first x\" \"\"\n1 2\n");
    // A header whose line ends in a stray CR before its CR LF, in a text of
    // LF lines: written back with that CR, it would read as a CR LF line.
    QTest::newRow("a stray CR after the header") << QByteArray("\nx y\r\r\n2   2\n") << QByteArray("x y\n2 2\n");
    QTest::newRow("stray CRs, CR LF lines") << QByteArray("x,y\r\r\r\n1,2\r\n") << QByteArray("x,y\r\n1,2\r\n");
    // The first line ends in LF and the whole text is written with LF, although the lines after it
    // end in CR CR LF. The stray CRs and the blank after the 3 are not kept.
    QTest::newRow("stray CRs after numbers") << QByteArray("x,y\n1,2\r\r\n3 ,4\r\r\n") << QByteArray("x,y\n1,2\n3,4\n");
}

void Test_point_file::written_back()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, written);
    const VELK::Point_file_result r = VELK::read_points(std::string_view(text.constData(), std::size_t(text.size())));
    QVERIFY(r.ok());
    const VELK::Point_file_layout layout = VELK::layout_of(r.format);
    // This overload takes a range and a function that yields a Point_xy for each element; here the
    // elements are points already, so it returns them unchanged.
    const std::string out = VELK::write_points(
        r.points.begin(), r.points.end(), [](const Point_xy& p) { return p; }, layout);
    QCOMPARE(QByteArray::fromStdString(out), written);

    // It reads back as the same points, in the same form but for what a
    // two-column file cannot hold.
    const VELK::Point_file_result again = VELK::read_points(out);
    QVERIFY(again.ok());
    QCOMPARE(shown(again.points), shown(r.points));
    VELK::Point_file_format expected = r.format;
    // When further columns were dropped, the form expected is that of a two-column file. Its
    // header is taken from the second read, since the names are checked by the comparison with the
    // written text above. Delimiter, line ends and the other flags must still match the first
    // read.
    if (expected.other_fields) {
        expected.other_fields = false;
        expected.fields = 2;
        expected.header = again.format.header;
        expected.header_line = again.format.header_line;
        // Keeps the order of the two columns while closing the gap: x 2, y 3 becomes x 0, y 1, and
        // y 2, x 5 would become y 0, x 1. The old y_column is needed here, so it may be
        // overwritten only on the next line.
        expected.x_column = expected.y_column < expected.x_column ? 1 : 0;
        expected.y_column = 1 - expected.x_column;
    }
    QCOMPARE(format_text(again.format), format_text(expected));
}

void Test_point_file::read_in_blocks_data()
{
    QTest::addColumn<QByteArray>("text");
    // Packs in things a block end can cut through: the byte-order mark, CR LF pairs, a comment, a
    // blank line and decimal commas. The last line has no line end.
    QTest::newRow("points") << QByteArray("\xEF\xBB\xBFx;y\r\n# c\r\n1,5;2\r\n\r\n3;4,25\r\n5;6");
    QTest::newRow("errors") << QByteArray("a,b,c\n1,2,3\nq,2\n\"4,5\n7\n");
    QTest::newRow("NUL byte late") << QByteArray("1,2\n3,4\n5,\0\n", 13);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("header only") << QByteArray("x,y\r\n");
}

// Fed in blocks of any size, the reader gives what it gives for the whole
// text: the same points, errors and form.
void Test_point_file::read_in_blocks()
{
    QFETCH(QByteArray, text);
    std::vector<Point_xy> whole_points;
    const VELK::Point_file_result whole =
        VELK::read_points_into(std::string_view(text.constData(), std::size_t(text.size())), [&](double x, double y) {
            whole_points.push_back({x, y});
        });
    // Blocks of one byte split every multi-byte sequence. The upper bound of size + 1 gives a
    // block larger than the text, and makes the loop run once for the empty text, where finish()
    // is called with nothing fed.
    for (int block = 1; block <= text.size() + 1; ++block) {
        std::vector<Point_xy> points;
        VELK::Point_file_reader reader([&](double x, double y) { points.push_back({x, y}); });
        for (qsizetype at = 0; at < text.size(); at += block)
            if (!reader.feed(
                    std::string_view(text.constData() + at, std::size_t(std::min<qsizetype>(block, text.size() - at)))))
                break;
        // A last line with no line end, such as "5;6", cannot be known to be complete before this
        // call.
        const VELK::Point_file_result r = reader.finish();
        const QString row = QStringLiteral("blocks of %1").arg(block);
        QVERIFY2(r.ok() == whole.ok(), qPrintable(row));
        QCOMPARE(described(r), described(whole));
        // Points and form are compared only for a good text; for a bad one the outcome that counts
        // is the errors.
        if (whole.ok()) {
            QCOMPARE(shown(points), shown(whole_points));
            QCOMPARE(format_text(r.format), format_text(whole.format));
        }
    }
}

// A text that is not text is refused in the block where that shows: the
// rest is not asked for.
void Test_point_file::refused_in_the_first_block()
{
    // A block of 65536 NUL bytes. Built with a count, the string keeps its full size when it is
    // passed on as a view.
    const std::string block(1 << 16, '\0');
    VELK::Point_file_reader reader([](double, double) {});
    QVERIFY(!reader.feed(block));
    QVERIFY(reader.failed());
    QVERIFY(!reader.feed(block)); // and stays refused
    const VELK::Point_file_result r = reader.finish();
    // One error in all, however many NUL bytes the block holds and although a second block was
    // offered.
    QCOMPARE(described(r), QStringList{"1:1: NUL byte: not a text file: '\\x00'"});
}

void Test_point_file::error_groups()
{
    const QByteArray text = "n,x,y\n" + repeated("Sample,1,z\n", 30) + "a,1,2\n" + repeated("2,w,3\n", 3) + "5\n";
    const VELK::Point_file_result r = VELK::read_points(std::string_view(text.constData(), std::size_t(text.size())));
    QCOMPARE(r.error_count, std::size_t(34));
    QStringList groups;
    // Errors with the same field and message share a group, with a count and the first of them.
    // The two strings go into one arg() call, so a % in the first could not be taken for a
    // placeholder of the second.
    for (const VELK::Point_file_error_group& g : r.error_groups)
        groups << QStringLiteral("field %1: %2 x %3, first %4")
                      .arg(g.first.field)
                      .arg(g.count)
                      .arg(QString::fromStdString(g.first.message), QString::fromStdString(VELK::describe(g.first)));
    QCOMPARE(groups, (QStringList{"field 3: 30 x not a number, first 2: field 3 ('y'): not a number: 'z'",
                                  "field 2: 3 x not a number, first 33: field 2 ('x'): not a number: 'w'",
                                  "field 0: 1 x fewer fields than the header's x and y columns need, first "
                                  "36:2: fewer fields than the header's x and y columns need: '5'"}));
}

// The .moc include after this is needed because the Q_OBJECT class is defined in a .cpp file: its
// generated meta-object code must be compiled where the class is visible.
VELK_TEST(Test_point_file)
#include "test_point_file.moc"
