// The sums of a fit as text: what read_moments makes of JSON lines and of the
// CSV rows the SQL engines print (shown as the JSON that moments_json writes
// of it), the message and place of each fault, the round trip of every
// double to the bit, and the merge of many lines against a two-pass
// computation of the whole.
#include "velk_test.h"

#include "app/moments_text.h"

#include <QtTest>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <array>
#include <random>

namespace {

// text with every ' made a ", for JSON and SQL that read without escapes.
QByteArray q(const char* text)
{
    // The literal is read up to its first NUL. A text that needs a real apostrophe, as most error
    // messages do, is written without this helper.
    QByteArray b(text);
    return b.replace('\'', '"');
}

// What read_moments gives for text, as moments_json writes it, or the error.
QByteArray read_as_json(const QByteArray& text)
{
    // A refusal comes back as text with "error " before it, so a row of reads() that fails shows
    // the message in the comparison rather than a bare false.
    std::vector<Group_moments> groups;
    std::string error;
    if (!read_moments(std::string_view(text.constData(), std::size_t(text.size())), groups, error))
        return QByteArray("error ") + QByteArray::fromStdString(error);
    std::string out;
    // The groups are joined in the order read_moments leaves them, so the expected texts fix that
    // order as well as the values.
    for (const Group_moments& g : groups)
        out += moments_json(g);
    return QByteArray::fromStdString(out);
}

// The bytes are compared because == takes 0.0 and -0.0 for the same and finds a NaN unequal to
// itself. The sign of a zero is part of what the round trip must keep.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool same_bits(const VELK::Moments_2& a, const VELK::Moments_2& b)
{
    // The fields are listed one by one, so a field added to Moments_2 must be added here too, or
    // the round trip test would not notice its loss.
    return a.rows == b.rows && same_bits(a.weight, b.weight) && same_bits(a.mean_x, b.mean_x)
           && same_bits(a.mean_y, b.mean_y) && same_bits(a.sxx, b.sxx) && same_bits(a.sxy, b.sxy)
           && same_bits(a.syy, b.syy) && same_bits(a.min_x, b.min_x) && same_bits(a.max_x, b.max_x)
           && same_bits(a.min_y, b.min_y) && same_bits(a.max_y, b.max_y) && same_bits(a.mean_x_low, b.mean_x_low)
           && same_bits(a.mean_y_low, b.mean_y_low) && same_bits(a.sxx_low, b.sxx_low)
           && same_bits(a.sxy_low, b.sxy_low) && same_bits(a.syy_low, b.syy_low) && a.scale_x == b.scale_x
           && a.scale_y == b.scale_y;
}

// A finite double of random bits: any sign, exponent and mantissa,
// subnormals and zeros included.
double random_finite(std::mt19937_64& random)
{
    // An exponent of all ones means an infinity or a NaN, and such a draw is thrown away. That is
    // about one draw in 2048, so the loop ends quickly.
    for (;;) {
        const std::uint64_t bits = random();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v))
            return v;
    }
}

// A random part below the last digit of hi, as the sums keep one.
double low_part(double hi, std::mt19937_64& random)
{
    // The step from |hi| to the next double up: 2^-52 for hi = 1, the smallest subnormal for 0,
    // and infinity for the largest double.
    const double ulp = std::nextafter(std::fabs(hi), std::numeric_limits<double>::infinity()) - std::fabs(hi);
    // The shift keeps 53 random bits, the scaling makes them a number in [0, 1), and the result
    // lies within half a step either side of 0.
    const double low = (double(random() >> 11) * 0x1p-53 - 0.5) * ulp;
    // Half a step can still be too much just below a power of two, where doubles lie twice as
    // close. For hi = 1 and low = -0.4 steps, the sum rounds to the double below 1, so 0 is given
    // instead. The infinite step of the largest double ends here too.
    return std::isfinite(low) && hi + low == hi ? low : 0.0;
}

std::string number_text(double v)
{
    // Seventeen significant digits bring any double back exactly. The longest such text, with a
    // sign and a three-digit exponent, has 24 characters, so 40 bytes hold it.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// The sums of points[b, e) in long double, the centroid first: a computation
// of its own to check the merged lines against.
struct Two_pass {
    // mx and my hold plain sums until they are divided by the count. The other three are sums of
    // products of deviations, not divided by anything.
    long double mx = 0, my = 0, sxx = 0, sxy = 0, syy = 0;
};
Two_pass two_pass(const std::vector<std::pair<double, double>>& points, std::size_t b, std::size_t e)
{
    // The range must not be empty, since the division by e - b would make both means NaN.
    // part_moments returns before calling this for an empty part.
    Two_pass t;
    for (std::size_t i = b; i < e; ++i) {
        t.mx += points[i].first;
        t.my += points[i].second;
    }
    // The means must be final before the second loop, which measures each deviation from them.
    t.mx /= (long double)(e - b);
    t.my /= (long double)(e - b);
    for (std::size_t i = b; i < e; ++i) {
        // The subtraction is done in long double because t.mx is one. For (0,0) and (2,2) the
        // means are 1, the deviations -1 and 1, and all three sums 2.
        const long double dx = points[i].first - t.mx, dy = points[i].second - t.my;
        t.sxx += dx * dx;
        t.sxy += dx * dy;
        t.syy += dy * dy;
    }
    return t;
}

// The moments of points[b, e) from the two-pass sums, as an engine gives
// them.
VELK::Moments_2 part_moments(const std::vector<std::pair<double, double>>& points, std::size_t b, std::size_t e)
{
    // A part of no points stays as constructed, with a count of 0. Going on would divide by 0 in
    // two_pass.
    VELK::Moments_2 m;
    if (b == e)
        return m;
    const Two_pass t = two_pass(points, b, e);
    m.rows = e - b;
    m.weight = double(e - b);
    // Rounding to double drops what long double held beyond it, and the low parts are left as
    // constructed. This loss per line is why the merged sums are checked with a tolerance.
    m.mean_x = double(t.mx);
    m.mean_y = double(t.my);
    m.sxx = double(t.sxx);
    m.sxy = double(t.sxy);
    m.syy = double(t.syy);
    for (std::size_t i = b; i < e; ++i) {
        // This relies on a new Moments_2 starting with a minimum no point lies above and a maximum
        // no point lies below, so that the first point replaces both.
        m.min_x = std::min(m.min_x, points[i].first);
        m.max_x = std::max(m.max_x, points[i].first);
        m.min_y = std::min(m.min_y, points[i].second);
        m.max_y = std::max(m.max_y, points[i].second);
    }
    return m;
}

bool close(double got, long double want, long double scale, double tolerance)
{
    // The scale comes from the caller, not from want, because a sum or mean near 0 would otherwise
    // allow almost no error. A NaN in got makes the comparison false and so fails the check.
    return std::fabs((long double)got - want) <= tolerance * scale;
}

} // namespace

// QtTest runs the private slots, and a slot named x_data fills the table that x is then run over,
// row by row. refuses() sits in a plain private section, so it is a helper for two slots and not a
// test itself.
class Test_moments_text : public QObject {
    Q_OBJECT

private slots:
    void reads_data()
    {
        // QFETCH finds a column by its name and type, so both must match the variables in reads().
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("json");
        // The result shared by the rows that write the same sums in different ways. The weight
        // equals the count where none is given, and the ranges are null because a CSV row carries
        // none.
        const QByteArray plain =
            q("{'n':3,'weight':3,'mean':[1,2],'sxx':4,'sxy':-4,'syy':6,'x_range':null,'y_range':null}\n");
        QTest::newRow("csv, as psql -At -F, prints it") << QByteArray("3,1,2,4,-4,6\n") << plain;
        QTest::newRow("csv without a line end") << QByteArray("3,1,2,4,-4,6") << plain;
        QTest::newRow("csv with CR LF and blank lines") << QByteArray("\r\n  \n3,1,2,4,-4,6\r\n\n") << plain;
        // CSV numbers may have a blank before them, a plus sign or no digit before the point. JSON
        // is stricter: refuses_json has a row where .5 is refused.
        QTest::newRow("csv in other forms of the numbers") << QByteArray("3, 1.0 ,+2,4e0,-4.000,.6E1\n") << plain;
        QTest::newRow("csv with the column names first")
            << QByteArray("n,avgx,avgy,sxx,sxy,syy\n3,1,2,4,-4,6\n") << plain;
        // The row without points comes first, and merging it must change neither the sums nor the
        // means of the next one.
        QTest::newRow("tabs and NULL, as spark-sql prints them")
            << QByteArray("0\tNULL\tNULL\tNULL\tNULL\tNULL\n3\t1\t2\t4\t-4\t6\n") << plain;
        // A count of 0 is a valid result with one group of zeros, unlike an empty text, which is
        // an error.
        QTest::newRow("an empty table, as psql prints it")
            << QByteArray("0,,,,,\n")
            << QByteArray(q("{'n':0,'weight':0,'mean':[0,0],'sxx':0,'sxy':0,'syy':0,'x_range':null,'y_range':null}\n"));
        // Two single points, (0,0) and (2,2). Their means differ by 2 in both directions, so the
        // merge adds 2·2·(1·1)/(1+1) = 2 to each sum, though both lines have sums of 0.
        QTest::newRow("csv lines merged")
            << QByteArray("1,0,0,0,0,0\n1,2,2,0,0,0\n")
            << QByteArray(q("{'n':2,'weight':2,'mean':[1,1],'sxx':2,'sxy':2,'syy':2,'x_range':null,'y_range':null}\n"));
        // The two lines of b merge across the line of a between them, and b stays first because it
        // appeared first.
        QTest::newRow("groups in the order they first appear, merged")
            << QByteArray("b,1,0,0,0,0,0\na,2,5,5,1,1,1\nb,1,2,2,0,0,0\n")
            << QByteArray(q("{'n':2,'weight':2,'mean':[1,1],'sxx':2,'sxy':2,'syy':2,'x_range':null,'y_range':null,'"
                            "group':'b'}\n")
                          +

                          q("{'n':2,'weight':2,'mean':[5,5],'sxx':1,'sxy':1,'syy':1,'x_range':null,'y_range':null,'"
                            "group':'a'}\n"));
        // The last six fields are the numbers and whatever stands before them is the group, commas
        // included. Here three fields, "a", " b" and an empty one, make up "a, b,".
        QTest::newRow("a group with commas, as psql prints it, and the column names")
            << QByteArray("g,n,avgx,avgy,sxx,sxy,syy\na, b,,3,1,2,4,-4,6\n")
            << QByteArray(q("{'n':3,'weight':3,'mean':[1,2],'sxx':4,'sxy':-4,'syy':6,'x_range':null,'y_range':null,'"
                            "group':'a, b,'}\n"));
        // Inside a quoted group a doubled quote stands for one quote, and the comma is part of the
        // name. In the expected text q turns \' into \", the JSON escape.
        QTest::newRow("a quoted group, as duckdb -csv prints it")
            << QByteArray("\"say \"\"hi\"\", x\",3,1,2,4,-4,6\n")
            << QByteArray(q("{'n':3,'weight':3,'mean':[1,2],'sxx':4,'sxy':-4,'syy':6,'x_range':null,'y_range':null,'"
                            "group':'say \\'hi\\', x'}\n"));
        // Seven fields mean that there is a group even if its name is empty. The output keeps the
        // group key, which a row of six fields does not get.
        QTest::newRow("an empty group, as NULL prints")
            << QByteArray(",3,1,2,4,-4,6\n")
            << QByteArray(q("{'n':3,'weight':3,'mean':[1,2],'sxx':4,'sxy':-4,'syy':6,'x_range':null,'y_range':null,'"
                            "group':''}\n"));
        // The weight differs from the count and both ranges are set, so a reader that fell back to
        // the defaults would show.
        const QByteArray full =
            q("{'n':3,'weight':2.5,'mean':[1,-2],'sxx':4,'sxy':-4,'syy':6,'x_range':[0,2],'y_range':[-3,-1]}\n");
        QTest::newRow("json as written") << full << full;
        QTest::newRow("json in another order, with blanks")
            << QByteArray(q("  { 'y_range' : [ -3 , -1 ] , 'syy':6e0, "
                            "'sxy':-4.0,'sxx':4,'mean':[1,-2],'x_range':[0,2],'weight':2.5,'n':3 }  ")
                          + "\r\n")
            << full;
        QTest::newRow("json without weight and ranges")
            << (q("{'n':3,'mean':[1,2],'sxx':4,'sxy':-4,'syy':6}")) << plain;
        // The low parts are small enough to vanish when added: 1e-17 against a mean of 1, and
        // -1e-16 against a sum of -4. The -0 must keep its sign.
        QTest::newRow("json with the parts below the last digits and scales")
            << q("{'n':3,'mean':[1,2],'sxx':4,'sxy':-4,'syy':6,'mean_low':[1e-17,-0],'sums_low':[0,-1e-16,0],'scale':[-"
                 "2,2200]}")
            << q("{'n':3,'weight':3,'mean':[1,2],'sxx':4,'sxy':-4,'syy':6,'x_range':null,'y_range':null,'mean_low':[1e-"
                 "17,-0],'sums_low':[0,-1e-16,0],'scale':[-2,2200]}\n");
        // A mean of 0 lies outside [3,4] and [5,5], yet the line is accepted: with no weight there
        // is no mean that the ranges could bound.
        QTest::newRow("json of points with no weight, whose mean is 0")
            << q("{'n':2,'weight':0,'mean':[0,0],'sxx':0,'sxy':0,'syy':0,'x_range':[3,4],'y_range':[5,5]}\n")
            << q("{'n':2,'weight':0,'mean':[0,0],'sxx':0,'sxy':0,'syy':0,'x_range':[3,4],'y_range':[5,5]}\n");
        // With n at 0 even the weight of 7 is dropped and the result is that of no points. In CSV
        // a value beside a count of 0 is refused instead.
        QTest::newRow("json of no points: its other values do not count")
            << (q("{'n':0,'weight':7,'mean':[1,2],'sxx':4,'sxy':-4,'syy':6,'x_range':[0,1]}"))
            << QByteArray(q("{'n':0,'weight':0,'mean':[0,0],'sxx':0,'sxy':0,'syy':0,'x_range':null,'y_range':null}\n"));
        QTest::newRow("json group escapes")
            << QByteArray(q("{'n':1,'mean':[0,0],'sxx':0,'sxy':0,'syy':0,'group':'\\u00e9\\ud83d\\ude00\\'\\\\\\/"
                            "\\b\\f\\n\\r\\t\\u0001é'}"))
            << QByteArray(q("{'n':1,'weight':1,'mean':[0,0],'sxx':0,'sxy':0,'syy':0,'x_range':null,'y_range':null,'"
                            "group':'é😀\\'\\\\/\\u0008\\u000c\\u000a\\u000d\\u0009\\u0001é'}\n"));
        QTest::newRow("json lines merged, ranges joined")
            << (q("{'n':1,'mean':[0,0],'sxx':0,'sxy':0,'syy':0,'x_range':[0,0],'y_range':[0,0]}\n") +

                q("{'n':1,'mean':[2,2],'sxx':0,'sxy':0,'syy':0,'x_range':[2,2],'y_range':[2,2]}\n"))
            << QByteArray(
                   q("{'n':2,'weight':2,'mean':[1,1],'sxx':2,'sxy':2,'syy':2,'x_range':[0,2],'y_range':[0,2]}\n"));
        // One line without an x_range leaves the extent of its points unknown, so the merged
        // x_range is null rather than that of the other line. y_range is known for both and still
        // joins to [0,2].
        QTest::newRow("json lines merged, a range left out")
            << q("{'n':1,'mean':[0,0],'sxx':0,'sxy':0,'syy':0,'x_range':[0,0],'y_range':[0,0]}\n"
                 "{'n':1,'mean':[2,2],'sxx':0,'sxy':0,'syy':0,'y_range':[2,2]}\n")
            << q("{'n':2,'weight':2,'mean':[1,1],'sxx':2,'sxy':2,'syy':2,'x_range':null,'y_range':[0,2]}\n");
    }
    void reads()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, json);
        QCOMPARE(read_as_json(text), json);
    }

    void refuses_csv_data()
    {
        // Each error is the whole message, starting with line and column, both counted from 1.
        // Changing a wording in read_moments means changing it here.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("error");
        QTest::newRow("empty") << QByteArray("") << QByteArray("1:1: no moments: the text is empty or blank");
        QTest::newRow("blank") << QByteArray("\n \r\n") << QByteArray("1:1: no moments: the text is empty or blank");
        QTest::newRow("the column names alone")
            << QByteArray("n,avgx,avgy,sxx,sxy,syy\n") << QByteArray("1:1: no moments: only the column names");
        // The place is one past the five characters of the row, where the next field would have to
        // be.
        QTest::newRow("too few fields")
            << QByteArray("3,1,2\n")
            << QByteArray("1:6: 3 fields; a row has six (count,avgx,avgy,sxx,sxy,syy), or seven with the group first");
        QTest::newRow("psql's footer") << QByteArray("3,1,2,4,-4,6\n(1 row)\n")
                                       << QByteArray("2:8: 1 field; a row has six (count,avgx,avgy,sxx,sxy,syy), or "
                                                     "seven with the group first");
        // The count must be written as digits alone, though the other columns take forms such as
        // 4e0.
        QTest::newRow("count not whole") << QByteArray("3.0,1,2,4,-4,6")
                                         << QByteArray("1:1: count: not a whole number: '3.0'");
        QTest::newRow("count negative") << QByteArray("3,1,2,4,-4,6\n-3,1,2,4,-4,6")
                                        << QByteArray("2:1: count: not a whole number: '-3'");
        QTest::newRow("count too large") << QByteArray("99999999999999999999999,1,2,4,-4,6")
                                         << QByteArray("1:1: count: too large");
        QTest::newRow("count NULL") << QByteArray("NULL,1,2,4,-4,6")
                                    << QByteArray("1:1: count: no value (a count is 0 or more)");
        // The third field is empty, and its place is column 5, where its text would have begun.
        QTest::newRow("NULL with a count")
            << QByteArray("3,1,,4,-4,6") << QByteArray("1:5: avgy: no value, but the count is 3");
        // Even a value of 0 is refused beside a count of 0, where the fields must be empty or
        // NULL.
        QTest::newRow("value with a count of 0")
            << QByteArray("0,,,0,,") << QByteArray("1:5: sxx: a value, but the count is 0: '0'");
        QTest::newRow("not a number") << QByteArray("3,1,2,4,x5,6") << QByteArray("1:9: sxy: not a number: 'x5'");
        QTest::newRow("nan") << QByteArray("3,nan,2,4,-4,6") << QByteArray("1:3: avgx: not a number: 'nan'");
        QTest::newRow("Infinity") << QByteArray("3,1,2,Infinity,-5,6")
                                  << QByteArray("1:7: sxx: not a number: 'Infinity'");
        QTest::newRow("out of range") << QByteArray("3,1,2,4,-4,1e999")
                                      << QByteArray("1:12: syy: out of the range of doubles: '1e999'");
        QTest::newRow("negative sum of squares")
            << QByteArray("3,1,2,4,-4,-6") << QByteArray("1:12: syy: negative: '-6'");
        // For real points sxy² is at most sxx·syy. Here 36 is more than 4·4 = 16, which is what
        // sums in the wrong columns can look like.
        QTest::newRow("sums of no points: the columns in another order")
            << QByteArray("3,1,2,4,6,4")
            << QByteArray("1:1: sxy: larger than sxx and syy allow (sxy² > sxx·syy): "
                          "the sums are of no points; are the columns in the order "
                          "count,avgx,avgy,sxx,sxy,syy?");
        // The lines of a text either all have a group or all have none. The message names the line
        // that set the rule, and blank lines count in its number, as the next row shows.
        QTest::newRow("a group after none")
            << QByteArray("3,1,2,4,-4,6\ng,3,1,2,4,-4,6\n") << QByteArray("2:1: a group, but line 1 has none");
        QTest::newRow("no group after one")
            << QByteArray("\ng,3,1,2,4,-4,6\n3,1,2,4,-4,6\n") << QByteArray("3:1: no group, but line 2 has one");
        QTest::newRow("group quote open")
            << QByteArray("\"g,3,1,2,4,-4,6") << QByteArray("1:1: group: its quote does not close: '\"g'");
        QTest::newRow("group text after its quote")
            << QByteArray("\"g\"h,3,1,2,4,-4,6") << QByteArray("1:4: group: text after its closing quote: 'h'");
        // The bad byte is shown as \xFF, so the message itself remains valid UTF-8.
        QTest::newRow("group not UTF-8") << QByteArray("g\xff,3,1,2,4,-4,6")
                                         << QByteArray("1:1: group: not UTF-8: 'g\\xFF'");
        // The place is the first byte beyond the limit of 65536. The row's numbers start only
        // after it.
        QTest::newRow("line too long") << QByteArray(65537, ' ') + "3,1,2,4,-4,6"
                                       << QByteArray("1:65537: the line is too long (more than 65536 bytes)");
    }
    void refuses_csv() { refuses(); }

    void refuses_json_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("error");
        QTest::newRow("json open") << QByteArray("{")
                                   << QByteArray("1:2: the line ends where a key should be (one object a line)");
        // An object must end on its own line, so the line end after the comma is a fault even if
        // the text goes on. The place is one past the seven characters.
        QTest::newRow("json across lines")
            << QByteArray("{\"n\":3,\n") << QByteArray("1:8: the line ends where a key should be (one object a line)");
        QTest::newRow("json empty") << QByteArray("{ }")
                                    << QByteArray("1:3: an empty object: n, mean, sxx, sxy and syy are needed");
        QTest::newRow("json unknown key")
            << (q("{'n':3,'count':3}"))
            << QByteArray("1:8: unknown key 'count' (the keys are n, weight, mean, sxx, sxy, syy, x_range, y_range, "
                          "mean_low, sums_low, scale, group)");
        QTest::newRow("json key twice") << (q("{'n':3,'n':3}")) << QByteArray("1:8: 'n' is given twice");
        // A missing key is reported at the closing brace, column 36, since it is known to be
        // missing only there.
        QTest::newRow("json key missing")
            << (q("{'n':3,'mean':[1,2],'sxx':4,'syy':6}")) << QByteArray("1:36: no 'sxy'");
        QTest::newRow("json n not whole")
            << (q("{'n':3.0,'mean':[1,2]}")) << QByteArray("1:6: n: not a whole number: '3.0'");
        QTest::newRow("json n leading zero") << (q("{'n':03}")) << QByteArray("1:6: n: not a whole number: '03'");
        QTest::newRow("json n negative") << (q("{'n':-3}")) << QByteArray("1:6: n: not a whole number: '-3'");
        QTest::newRow("json null") << q("{'n':3,'mean':[null,2]}")
                                   << QByteArray("1:16: mean: null, a value that is not a finite number");
        // The x mean of 1 lies within [0,2], so y alone is named. A fault between several values
        // belongs to no single one and is placed at the start of the line.
        QTest::newRow("json mean outside its range")
            << q("{'n':3,'mean':[1,2],'sxx':4,'sxy':-4,'syy':6,'x_range':[0,2],'y_range':[3,4]}")
            << QByteArray("1:1: mean: the y mean lies outside y_range");
        QTest::newRow("json mean_low not low")
            << q("{'n':3,'mean':[1,2e-3],'sxx':4,'sxy':-4,'syy':6,'mean_low':[1e-17,5]}")
            << QByteArray("1:1: mean_low: not below the last digit of the mean");
        // A sum of 0 absorbs nothing, so even 1e-300 is not below its last digit. These sums also
        // break the bound on sxy (16 against 0), so the row fixes that the low parts are checked
        // first.
        QTest::newRow("json sums_low not low")
            << q("{'n':3,'mean':[1,2],'sxx':0,'sxy':-4,'syy':6,'sums_low':[1e-300,0,0]}")
            << QByteArray("1:1: sums_low: not below the last digits of the sums");
        QTest::newRow("json scale not whole")
            << q("{'n':3,'scale':[1.5,0]}") << QByteArray("1:17: scale: not a whole number from -2200 to 2200: '1.5'");
        // One past the bound, which the round trip test shows is itself accepted.
        QTest::newRow("json scale too large")
            << q("{'n':3,'scale':[0,-2201]}")
            << QByteArray("1:19: scale: not a whole number from -2200 to 2200: '-2201'");
        QTest::newRow("json sums_low not three")
            << q("{'n':3,'sums_low':[0,0]}") << QByteArray("1:23: expected ',': ']}'");
        // Each line is valid alone, but the weights add up to 2e308, beyond the largest double of
        // about 1.8e308. The fault is placed at the line whose merge overflows.
        QTest::newRow("json sums overflowing when merged") << q(
            "{'n':1,'weight':1e308,'mean':[0,0],'sxx':0,'sxy':0,'syy':0}\n{'n':1,'weight':1e308,'mean':[1,0],'sxx':"
            "0,'sxy':0,'syy':0}") << QByteArray("2:1: the sums with this line's leave the range of doubles");
        // The means are equal, so the overflow comes from adding the two values of sxx and not
        // from the distance between the means.
        QTest::newRow("csv sums overflowing when merged")
            << QByteArray("2,0,0,1e308,0,0\n2,0,0,1e308,0,0\n")
            << QByteArray("2:1: the sums with this line's leave the range of doubles");
        QTest::newRow("json number form") << (q("{'n':3,'sxx':.5}")) << QByteArray("1:14: sxx: not a number: '.5'");
        QTest::newRow("json NaN") << (q("{'n':3,'sxx':NaN}")) << QByteArray("1:14: sxx: not a number: 'NaN'");
        QTest::newRow("json number with text after")
            << (q("{'n':3,'sxx':1x}")) << QByteArray("1:14: sxx: not a number: '1x'");
        QTest::newRow("json out of range")
            << (q("{'n':3,'sxy':-1e400}")) << QByteArray("1:14: sxy: out of the range of doubles: '-1e400'");
        QTest::newRow("json negative weight")
            << (q("{'n':3,'weight':-1}")) << QByteArray("1:17: weight: negative: '-1'");
        QTest::newRow("json mean not a pair") << (q("{'n':3,'mean':1}")) << QByteArray("1:15: expected '[': '1}'");
        QTest::newRow("json range backwards")
            << (q("{'n':3,'x_range':[2,1]}")) << QByteArray("1:18: x_range: not [min,max] of numbers: '[2,1]'");
        QTest::newRow("json group not a string")
            << (q("{'n':3,'group':1}")) << QByteArray("1:16: group: expected a string: '1}'");
        QTest::newRow("json string open")
            << (q("{'n':3,'group':'ab")) << QByteArray("1:16: a string that does not close");
        QTest::newRow("json control character")
            << QByteArray("{\"n\":3,\"group\":\"a\tb\"}")
            << QByteArray("1:18: a control character in a string (write it as \\u00XX)");
        QTest::newRow("json unknown escape")
            << (q("{'n':3,'group':'a\\x'}")) << QByteArray("1:18: unknown escape: '\\x'");
        QTest::newRow("json short \\u") << (q("{'n':3,'group':'\\u12g4'}"))
                                        << QByteArray("1:21: \\u needs four hexadecimal digits");
        QTest::newRow("json lone surrogate")
            << (q("{'n':3,'group':'\\ud83d'}")) << QByteArray("1:17: a high surrogate without a low one after it");
        QTest::newRow("json low surrogate first")
            << (q("{'n':3,'group':'\\ude00'}")) << QByteArray("1:17: a low surrogate without a high one before it");
        // The byte C3 opens a two-byte sequence, and the bracket after it cannot continue one. The
        // place is the opening byte.
        QTest::newRow("json not UTF-8") << QByteArray("{\"n\":3,\"group\":\"a\xc3(\"}")
                                        << QByteArray("1:18: not UTF-8: '\\xC3(\"}'");
        // A narrow excess: 2.5² = 6.25 against 1·6 = 6. It keeps the tolerance of the check from
        // growing loose.
        QTest::newRow("json sums of no points") << (q("{'n':3,'mean':[1,2],'sxx':1,'sxy':-2.5,'syy':6}"))
                                                << QByteArray("1:1: sxy: larger than sxx and syy allow (sxy² > "
                                                              "sxx·syy): the sums are of no points; are the columns "
                                                              "in the order count,avgx,avgy,sxx,sxy,syy?");
        QTest::newRow("json text after") << (q("{'n':3,'mean':[1,2],'sxx':4,'sxy':-4,'syy':6},"))
                                         << QByteArray("1:46: text after the object: ','");
        // The first line decides the format for the whole text, so a CSV row after an object is
        // read as a broken object.
        QTest::newRow("csv after json")
            << QByteArray("{\"n\":3,\"mean\":[1,2],\"sxx\":4,\"sxy\":-4,\"syy\":6}\n3,1,2,4,-4,6\n")
            << QByteArray("2:1: expected '{' (a JSON object, as the first line is): '3,1,2,4,-4,6'");
    }
    // The same body serves both tables, because QFETCH reads the row of the slot that is running.
    void refuses_json() { refuses(); }

private:
    // The text of the row is refused with its error, the groups unchanged.
    void refuses()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, error);
        // The output starts with one known group, so the checks at the end can tell whether a
        // refused text changed it. This matters most in rows whose first line is good and whose
        // second is not.
        std::vector<Group_moments> groups(1);
        groups[0].group = "kept";
        std::string got;
        QVERIFY(!read_moments(std::string_view(text.constData(), std::size_t(text.size())), groups, got));
        QCOMPARE(QByteArray::fromStdString(got), error);
        // Nothing is half read.
        QCOMPARE(groups.size(), std::size_t(1));
        QCOMPARE(groups[0].group, std::string("kept"));
    }

private slots:
    // Every finite double, of every kind, and every byte of a group that is
    // UTF-8, read back to the bit.
    void round_trip_to_the_bit()
    {
        // The seed is fixed and the C++ standard fixes the sequence of this generator, so a
        // failure comes back with the same values.
        std::mt19937_64 random(20270103);
        std::vector<Group_moments> written;
        std::string text;
        for (int i = 0; i < 2000; ++i) {
            Group_moments g;
            // The number makes each name unique. Lines with the same name would merge, and the
            // merged sums could not be compared to the bit.
            g.has_group = true;
            g.group = "g" + std::to_string(i);
            // Characters that must be escaped in JSON or take several bytes in UTF-8. The space
            // after \x7f also ends that escape.
            if (i % 7 == 0)
                g.group += std::string("\"\\\x01\x1f\t\n\x7f é😀");
            VELK::Moments_2& m = g.moments;
            if (i % 50 != 0) { // every 50th has no points
                // The random shift spreads the counts over all sizes from 1 bit to 64. Without it
                // nearly all of them would be huge.
                m.rows = random() >> (random() % 64);
                // A count of 0 would make the reader drop all the other values set below.
                if (m.rows == 0)
                    m.rows = 1;
                m.weight = std::fabs(random_finite(random));
                m.mean_x = random_finite(random);
                m.mean_y = random_finite(random);
                // sxx and syy are made positive because the reader refuses negative ones. The
                // bound on sxy below multiplies two roots instead of taking the root of sxx·syy,
                // which could overflow: 1e200·1e200 is infinite, while its roots give 1e200.
                m.sxx = std::fabs(random_finite(random));
                m.sxy = random_finite(random);
                m.syy = std::fabs(random_finite(random));
                // Sums of points: |sxy| <= √(sxx·syy).
                m.sxy = std::copysign(std::min(std::fabs(m.sxy), std::sqrt(m.sxx) * std::sqrt(m.syy)), m.sxy);
                m.min_x = random_finite(random);
                m.max_x = random_finite(random);
                m.min_y = random_finite(random);
                m.max_y = random_finite(random);
                // The remainder runs from 0 to 4400, so the scale runs from -2200 to 2200, the
                // bounds that the reader accepts.
                m.scale_x = int(random() % 4401) - 2200;
                m.scale_y = i % 2 == 0 ? 0 : int(random() % 4401) - 2200;
                // The reader refuses a range that runs backwards, so the two random ends are put
                // in order before the means are taken from them.
                if (m.min_x > m.max_x)
                    std::swap(m.min_x, m.max_x);
                if (m.min_y > m.max_y)
                    std::swap(m.min_y, m.max_y);
                // The mean within the range, as it is for points.
                m.mean_x = std::clamp(m.min_x * 0.75 + m.max_x * 0.25, m.min_x, m.max_x);
                // Each end is halved before the addition, because the sum of two ends near 1.7e308
                // would overflow. The clamp takes up any rounding past an end.
                m.mean_y = std::clamp(m.min_y * 0.5 + m.max_y * 0.5, m.min_y, m.max_y);
                // The low parts come after the means and sums are final, since each must vanish
                // when added to its own high part.
                m.mean_x_low = low_part(m.mean_x, random);
                m.mean_y_low = low_part(m.mean_y, random);
                m.sxx_low = low_part(m.sxx, random);
                m.sxy_low = low_part(m.sxy, random);
                m.syy_low = low_part(m.syy, random);
                if (i % 3 == 0) {
                    // A -0 alone is written too.
                    m.mean_x_low = -0.0;
                    m.mean_y_low = 0;
                    m.sxx_low = m.syy_low = 0;
                    m.sxy_low = -0.0;
                    // The smallest subnormal and the largest double, the two extremes a writer
                    // could get wrong. Raising max_y keeps mean_y within its range.
                    m.sxy = std::numeric_limits<double>::denorm_min();
                    m.max_y = std::numeric_limits<double>::max();
                }
            }
            written.push_back(g);
            text += moments_json(g);
        }
        std::vector<Group_moments> read;
        std::string error;
        QVERIFY2(read_moments(text, read, error), error.c_str());
        // Equal sizes show that no lines merged, so the groups can be compared by position.
        QCOMPARE(read.size(), written.size());
        for (std::size_t i = 0; i < read.size(); ++i) {
            QCOMPARE(read[i].group, written[i].group);
            QVERIFY(read[i].has_group);
            QVERIFY2(same_bits(read[i].moments, written[i].moments), moments_json(written[i]).c_str());
        }
    }

    // Points near and far from the origin cut at random into parts, each
    // part's sums a line (CSV as SQL prints them, and JSON), the parts of
    // three groups interleaved: the merged lines give each group's sums as a
    // two-pass computation over all its points does.
    void merged_lines_give_the_whole_data()
    {
        QTest::addColumn<bool>("json");
        QTest::newRow("csv") << false;
        QTest::newRow("json") << true;
    }
    void merged_lines_give_the_whole()
    {
        QFETCH(bool, json);
        std::mt19937_64 random(7);
        // The standard does not fix how this distribution uses the generator, so the points can
        // differ between libraries. The expected sums are therefore computed from the points and
        // not written down.
        std::normal_distribution<double> normal;
        const int group_count = 3;
        // The means a line carries are rounded to doubles, and their rounding
        // enters the merge's terms in the differences of the means: near 1e8
        // (a rounding of 7e-9) the sums agree to about 1e-11, not 1e-16.
        const std::array<double, group_count> offsets = {0, 1e8, -3e5};
        std::vector<std::vector<std::pair<double, double>>> points(group_count);
        std::vector<std::vector<std::size_t>> cuts(group_count);
        for (int g = 0; g < group_count; ++g) {
            const double offset = offsets[std::size_t(g)];
            for (int i = 0; i < 5000; ++i) {
                const double t = normal(random);
                // The shared t ties x and y together, so sxy is large and positive. The opposite
                // signs of the offset put the two means on different sides of 0.
                points[g].push_back({offset + 3 * t + 0.1 * normal(random), -offset + 2 * t + 0.5 * normal(random)});
            }
            // With 0 and the size among the cuts, the parts together cover all the points.
            cuts[g] = {0, points[g].size()};
            // The 40 random cuts make 42 in all, and so 41 parts. A cut drawn twice gives an empty
            // part.
            for (int c = 0; c < 40; ++c)
                cuts[g].push_back(std::size_t(random() % points[g].size()));
            // Once sorted, each pair of neighbouring cuts is one part, and no point is in two of
            // them.
            std::sort(cuts[g].begin(), cuts[g].end());
        }
        // The lines of every group's parts, interleaved; parts of no point too.
        std::string text;
        // Each group has the same number of cuts, so the count of the first serves for all three.
        for (std::size_t part = 0; part + 1 < cuts[0].size(); ++part)
            for (int g = 0; g < group_count; ++g) {
                Group_moments m;
                m.has_group = true;
                m.group = "group " + std::to_string(g);
                m.moments = part_moments(points[g], cuts[g][part], cuts[g][part + 1]);
                if (json) {
                    text += moments_json(m);
                } else {
                    const VELK::Moments_2& s = m.moments;
                    text += m.group + ',' + std::to_string(s.rows);
                    // A part of no points has its five fields left empty, as SQL prints the
                    // averages and sums of no rows. Filled fields beside a count of 0 would be
                    // refused.
                    for (const double v : {s.mean_x, s.mean_y, s.sxx, s.sxy, s.syy})
                        text += ',' + (s.rows == 0 ? std::string() : number_text(v));
                    text += '\n';
                }
            }
        std::vector<Group_moments> read;
        std::string error;
        QVERIFY2(read_moments(text, read, error), error.c_str());
        // The 123 lines must come down to three groups. Their order is that of the first three
        // lines, so they can be found by index below.
        QCOMPARE(read.size(), std::size_t(group_count));
        for (int g = 0; g < group_count; ++g) {
            const VELK::Moments_2& m = read[std::size_t(g)].moments;
            QCOMPARE(read[std::size_t(g)].group, "group " + std::to_string(g));
            const std::vector<std::pair<double, double>>& p = points[std::size_t(g)];
            const Two_pass want = two_pass(p, 0, p.size());
            QCOMPARE(m.rows, p.size());
            QCOMPARE(m.weight, double(p.size()));
            // Added to the scale of the means because the first group lies around 0, where a bound
            // relative to the mean alone would be far too tight.
            const long double spread = std::sqrt(want.sxx + want.syy);
            QVERIFY2(close(m.mean_x, want.mx, std::fabs(want.mx) + spread, 1e-15), number_text(m.mean_x).c_str());
            QVERIFY2(close(m.mean_y, want.my, std::fabs(want.my) + spread, 1e-15), number_text(m.mean_y).c_str());
            // All three sums are measured against sxx + syy, which |sxy| cannot exceed. The
            // tolerance grows with the offset: 1e-13 at 0, 1e-12 at 3e5 and about 3e-10 at 1e8.
            for (const auto& [got, sum] :
                 {std::pair(m.sxx, want.sxx), std::pair(m.sxy, want.sxy), std::pair(m.syy, want.syy)})
                QVERIFY2(close(got, sum, want.sxx + want.syy, 1e-13 + 3e-18 * std::fabs(offsets[std::size_t(g)])),
                         number_text(got).c_str());
            // The CSV rows carry no ranges, so these are checked for JSON alone.
            if (json) {
                // Pairs are ordered by their first value, so the smallest pair holds the smallest
                // x. No rounding enters a minimum, and no tolerance is needed.
                QCOMPARE(m.min_x, std::min_element(p.begin(), p.end())->first);
                QCOMPARE(m.max_x, std::max_element(p.begin(), p.end())->first);
            }
        }
    }
};

// The class has Q_OBJECT in a .cpp file, so the output of moc is included after it. Without that
// include the meta-object that QtTest finds the slots through would not be defined.
VELK_TEST(Test_moments_text)
#include "test_moments_text.moc"
