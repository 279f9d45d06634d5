// Rows written back through Row_layout: the values read replaced where they
// changed, every other byte of a row as it stood, new rows with their other
// fields empty, an excluded column added when asked.
#include "velk_test.h"

#include "options_text.h"
#include "pointfile/point_file.h"

#include <QtTest>

#include <cmath>
#include <cstring>

namespace {

// A row as append_row takes it: the values to write and the text they came from. An empty text
// stands for a new row.
struct Read_row {
    VELK::Point_row values;
    std::string text;
};

// The result goes out through the parameter because its format is needed later to build the
// Row_layout.
std::vector<Read_row> rows_of(const QByteArray& text, const VELK::Point_file_options& options,
                              VELK::Point_file_result& result)
{
    std::vector<Read_row> rows;
    result = VELK::read_rows(
        std::string_view(text.constData(), std::size_t(text.size())),
        [&rows](const VELK::Point_row& r) {
            rows.push_back({r, std::string(r.text)});
        },
        options);
    return rows;
}

// The file written from rows: its header, then each row.
QByteArray written_text(const VELK::Row_layout& layout, const std::vector<Read_row>& rows)
{
    std::string out;
    const std::string header = layout.header_line();
    // An empty header line means the file has none, so no line end is written for it either. It
    // can be present although the text read had none, when an excluded column is added.
    if (!header.empty()) {
        out += header;
        VELK::append_line_end(out, layout.layout());
    }
    // append_row ends each row itself, unlike header_line, which needs append_line_end after it.
    for (const Read_row& r : rows)
        layout.append_row(out, r.text, r.values);
    return QByteArray::fromStdString(out);
}

// Compares the bytes, since == would take -0 and 0 as equal and a lost sign would pass.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

class Test_row_layout : public QObject {
    Q_OBJECT
private slots:
    void written_back_data();
    void written_back();
    void unchanged_rows_stay_byte_for_byte_data();
    void unchanged_rows_stay_byte_for_byte();
};

void Test_row_layout::written_back_data()
{
    // Each case gives the text read, the reading options, one change, whether to add an excluded
    // column, and the exact bytes expected.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("change"); // "x=V", "y=V", "weight=V", "sx=V", "excluded", "new": each row, or a new one
    QTest::addColumn<bool>("add_excluded");
    QTest::addColumn<QByteArray>("written");

    // Only the x field differs in each row: 1.50 and 3 both become 2.5, while the quoted note with
    // its comma stays as it was.
    QTest::newRow("x changed, other fields kept")
        << QByteArray("id,x,y,note\n7,1.50,2,hello\n8,3,4,\"a, b\"\n") << ""
        << "x=2.5" << false << QByteArray("id,x,y,note\n7,2.5,2,hello\n8,2.5,4,\"a, b\"\n");
    QTest::newRow("blanks and quotes around a changed field")
        << QByteArray("n,x,y,c\n\"a,b\", 1 , 2 ,\"c\"\n") << ""
        << "y=5" << false << QByteArray("n,x,y,c\n\"a,b\", 1 , 5 ,\"c\"\n");
    // The quotes belong to the field replaced and go with it, whereas blanks around a field stay.
    QTest::newRow("a quoted number replaced") << QByteArray("x,y\n\"1\",2\n") << ""
                                              << "x=3" << false << QByteArray("x,y\n3,2\n");
    // The new number follows the file's decimal sign, so 2.25 is written as 2,25.
    QTest::newRow("decimal comma") << QByteArray("a;x;y\r\nq;1,5;2\r\n") << ""
                                   << "x=2.25" << false << QByteArray("a;x;y\r\nq;2,25;2\r\n");
    // Here the comma also separates fields, so 0.5 has to be quoted; a bare 0,5 would read as two
    // fields.
    QTest::newRow("decimal comma in a comma file, quoted") << QByteArray("x,y\n\"1,5\",2\n") << "comma=1"
                                                           << "y=0.5" << false << QByteArray("x,y\n\"1,5\",\"0,5\"\n");
    QTest::newRow("a new row leaves the other fields empty")
        << QByteArray("id,x,y,note\n7,1,2,hello\n") << ""
        << "new" << false << QByteArray("id,x,y,note\n7,1,2,hello\n,3,4,\n");
    // Between blanks an empty field cannot be seen, so the note of the new row is written as a
    // pair of quotes.
    QTest::newRow("a new row with blanks") << QByteArray("x y note\n1 2 abc\n") << ""
                                           << "new" << false << QByteArray("x y note\n1 2 abc\n3 4 \"\"\n");
    QTest::newRow("blanks, y changed") << QByteArray("x y note\n 1   2  abc \n") << ""
                                       << "y=-7" << false << QByteArray("x y note\n 1   -7  abc \n");
    QTest::newRow("excluded column added") << QByteArray("x,y\n1,2\n3,4\n") << ""
                                           << "excluded" << true << QByteArray("x,y,excluded\n1,2,1\n3,4,1\n");
    // The first row has 3 of the header's 4 fields. An empty fourth is filled in, so that the flag
    // lands in field 5: 1,2,3,,1.
    QTest::newRow("excluded column added after empty fields")
        << QByteArray("a,x,y,b\n1,2,3\n4,5,6,7\n") << ""
        << "excluded" << true << QByteArray("a,x,y,b,excluded\n1,2,3,,1\n4,5,6,7,1\n");
    QTest::newRow("excluded column added, nothing excluded") << QByteArray("x;y\n1;2\n") << ""
                                                             << "" << true << QByteArray("x;y;excluded\n1;2;0\n");
    // The added column needs a name, so a header is made for a file without one. The third column
    // has no known name and its header field stays empty.
    QTest::newRow("excluded column added without a header")
        << QByteArray("1,2,foo\n3,4,bar\n") << ""
        << "excluded" << true << QByteArray("x,y,,excluded\n1,2,foo,1\n3,4,bar,1\n");
    // An empty flag counts as not excluded: toggling turns it into 1, and the 1 of the second row
    // into 0.
    QTest::newRow("the excluded column toggled") << QByteArray("x,y,excluded\n1,2,\n3,4,1\n") << ""
                                                 << "excluded" << false << QByteArray("x,y,excluded\n1,2,1\n3,4,0\n");
    // The file already has the column, so asking for one adds no second.
    QTest::newRow("the excluded column kept when asked to add one")
        << QByteArray("x,y,excluded\n1,2,0\n") << ""
        << "" << true << QByteArray("x,y,excluded\n1,2,0\n");
    QTest::newRow("weight changed") << QByteArray("x,y,weight\n1,2,3\n4,5,\n") << ""
                                    << "weight=0.5" << false << QByteArray("x,y,weight\n1,2,0.5\n4,5,0.5\n");
    // Uncertainties not known are written as empty fields, not as 0.
    QTest::newRow("a new row with uncertainties unknown")
        << QByteArray("x,y,sx,sy\n1,2,0.1,\n") << ""
        << "new" << false << QByteArray("x,y,sx,sy\n1,2,0.1,\n3,4,,\n");
    QTest::newRow("sx changed") << QByteArray("x,y,sx\n1,2,0.1\n") << ""
                                << "sx=0.25" << false << QByteArray("x,y,sx\n1,2,0.25\n");
    QTest::newRow("rxy changed, an empty one too")
        << QByteArray("x,y,rxy\n1,2,0.5\n3,4,\n") << ""
        << "rxy=-0.25" << false << QByteArray("x,y,rxy\n1,2,-0.25\n3,4,-0.25\n");
    QTest::newRow("a new row's rxy is 0, as a new weight is 1")
        << QByteArray("x,y,rxy\n1,2,0.5\n") << ""
        << "new" << false << QByteArray("x,y,rxy\n1,2,0.5\n3,4,0\n");
    // x is field 3 and y field 2, so x=9 changes the last field of each row.
    QTest::newRow("columns chosen by number, no header") << QByteArray("a 1 2\nb 3 4\n") << "x=3|y=2"
                                                         << "x=9" << false << QByteArray("a 1 9\nb 3 9\n");
    // The expected text has no mark because neither the header line nor the rows carry it. The
    // layout only keeps the flag, which written_back checks separately.
    QTest::newRow("byte-order mark and CRLF") << QByteArray("\xEF\xBB\xBFx,y\r\n1,2\r\n") << ""
                                              << "new" << false << QByteArray("x,y\r\n1,2\r\n3,4\r\n");
}

void Test_row_layout::written_back()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, options);
    QFETCH(QString, change);
    QFETCH(bool, add_excluded);
    QFETCH(QByteArray, written);
    VELK::Point_file_result result;
    std::vector<Read_row> rows = rows_of(text, options_from(options), result);
    QVERIFY(result.ok());
    // The part before the equals sign names the value to change. "new", "excluded" and an empty
    // change have no number, and the 0 that results is not used.
    const QString key = change.section(QLatin1Char('='), 0, 0);
    const double value = change.section(QLatin1Char('='), 1).toDouble();
    if (key == QLatin1String("new")) {
        // Only x and y are set. The other values keep their defaults, and the empty text makes
        // append_row build the row from the layout.
        Read_row added;
        added.values.x = 3;
        added.values.y = 4;
        rows.push_back(added);
    }
    // The change applies to every row. For "new" or an empty change no branch matches, and the
    // rows are written with the values they have.
    for (Read_row& r : rows) {
        if (key == QLatin1String("x"))
            r.values.x = value;
        else if (key == QLatin1String("y"))
            r.values.y = value;
        else if (key == QLatin1String("weight"))
            r.values.weight = value;
        else if (key == QLatin1String("sx"))
            r.values.sx = value;
        else if (key == QLatin1String("rxy"))
            r.values.rxy = value;
        else if (key == QLatin1String("excluded"))
            r.values.excluded = !r.values.excluded;
    }
    const VELK::Row_layout layout(result.format, add_excluded);
    QCOMPARE(layout.layout().byte_order_mark, result.format.byte_order_mark);
    const QByteArray out = written_text(layout, rows);
    QCOMPARE(out, written);

    // What was written reads back as the values written.
    VELK::Point_file_result again;
    // The same options are needed again: columns chosen by number or a comma as decimal sign
    // cannot be told from the written text alone.
    VELK::Point_file_options back = options_from(options);
    const std::vector<Read_row> reread = rows_of(out, back, again);
    QVERIFY2(again.ok(), again.errors.empty() ? "" : VELK::describe(again.errors.front()).c_str());
    // Checked first, as the loop below indexes both lists by the same i.
    QCOMPARE(reread.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const VELK::Point_row& a = rows[i].values;
        const VELK::Point_row& b = reread[i].values;
        // The numbers must come back bit for bit, so the text written needs enough digits to give
        // the same double.
        QVERIFY(same_bits(a.x, b.x) && same_bits(a.y, b.y) && same_bits(a.weight, b.weight));
        // An unknown sx is NaN, and two NaNs may differ in their bits, so both being NaN is
        // enough.
        QVERIFY((std::isnan(a.sx) && std::isnan(b.sx)) || same_bits(a.sx, b.sx));
        QVERIFY(same_bits(a.rxy, b.rxy));
        QCOMPARE(a.excluded, b.excluded);
    }
}

void Test_row_layout::unchanged_rows_stay_byte_for_byte_data()
{
    QTest::addColumn<QByteArray>("text");
    // Forms such as 1.50, +2e0 and .1 would come out differently if written anew from the double,
    // so they show that an unchanged field is copied.
    QTest::newRow("numbers in their own forms")
        << QByteArray("id,x,y,weight,sx,sy,excluded,note\n1,1.50,+2e0,3.0, .1 ,,1.0,\"a \"\"b\"\"\"\n"
                      "2,0x,1,1,1,1,0,q\n");
    QTest::newRow("correlations in their own forms") << QByteArray("x,y,rxy\n1,2,-0\n3,4,0.50\n5,6,\n7,8,+1e0\n");
    // 1e-400 is too small for a double and -0 differs from 0 only in its sign; both must still
    // come back as typed.
    QTest::newRow("semicolons and decimal commas") << QByteArray("x;y;z\r\n1,50;2;\r\n-0;1e-400;w\r\n");
    QTest::newRow("blanks") << QByteArray("  1  2   c \n3 4\n");
    QTest::newRow("tabs") << QByteArray("x\ty\tc\n 1\t 2 \t c\n3\t4\n");
    // The last row has one field more than the header, and its extra delimiter must stay too.
    QTest::newRow("trailing delimiters") << QByteArray("x,y,\n1,2,\n3,4,,\n");
}

// Each row written with its own values is the row as it stood.
void Test_row_layout::unchanged_rows_stay_byte_for_byte()
{
    QFETCH(QByteArray, text);
    VELK::Point_file_options options;
    options.skip_bad_rows = true; // the row of "0x" is passed over
    VELK::Point_file_result result;
    const std::vector<Read_row> rows = rows_of(text, options, result);
    QVERIFY(result.ok());
    // Without rows the loop below would check nothing and the test would pass.
    QVERIFY(!rows.empty());
    // No column is added here, since that would lengthen every row.
    const VELK::Row_layout layout(result.format, false);
    for (const Read_row& r : rows) {
        std::string out;
        layout.append_row(out, r.text, r.values);
        // The text of a row holds no line end, so the file's own is put back before comparing.
        const std::string end = result.format.crlf ? "\r\n" : "\n";
        QCOMPARE(QByteArray::fromStdString(out), QByteArray::fromStdString(r.text + end));
    }
}

VELK_TEST(Test_row_layout)
#include "test_row_layout.moc"
