// The columns a text is read from: chosen by name or field number, found
// by the header's names, optional columns and their checks, forced
// delimiter, decimal mark and header, bad rows skipped or refusing.
#include "velk_test.h"

#include "options_text.h"
#include "pointfile/point_file.h"

#include <QtTest>

#include <cmath>

namespace {

// Feeds short texts to the point reader and compares what comes back as plain strings: the rows,
// or the errors, and the columns it settled on. For most tables a _data slot fills in text,
// options and expected strings; check_read turns the options into a struct, has read_text run the
// reader, and then renders the result's format with columns_text. Other slots pass the same result
// to the column advice functions, feed one text in blocks of different sizes, or look at the
// preview. Numbers are written with 17 significant digits, enough to tell any two doubles apart,
// so 0.1 shows as 0.10000000000000001 in the expected rows.
QString number(double v) { return QString::number(v, 'g', 17); }

// The rows handed over, each "x y" and what it has besides, or the errors.
QStringList read_text(const QByteArray& text, const VELK::Point_file_options& options,
                      VELK::Point_file_result* out = nullptr)
{
    // Filled by the callback during read_rows, one string for each row handed over, in the order
    // they arrive.
    QStringList rows;
    const VELK::Point_file_result r = VELK::read_rows(
        std::string_view(text.constData(), std::size_t(text.size())),
        [&rows](const VELK::Point_row& p) {
            // x and y are written for each row, the other values only when they differ from their
            // defaults. An expected "1 2" therefore also states that no other weight, uncertainty,
            // correlation or exclusion came along; a weight column holding 1 looks the same as no
            // weight column.
            QString row = number(p.x) + QLatin1Char(' ') + number(p.y);
            if (p.weight != 1)
                row += QStringLiteral(" w=") + number(p.weight);
            // A missing uncertainty is NaN, which compares unequal even to itself, so it takes
            // isnan here and not a comparison as for the weight.
            if (!std::isnan(p.sx))
                row += QStringLiteral(" sx=") + number(p.sx);
            if (!std::isnan(p.sy))
                row += QStringLiteral(" sy=") + number(p.sy);
            if (p.rxy != 0)
                row += QStringLiteral(" rxy=") + number(p.rxy);
            if (p.excluded)
                row += QStringLiteral(" excluded");
            rows << row;
        },
        options);
    // Copied before the early return below, because callers look at the format and the errors of
    // refused texts too.
    if (out)
        *out = r;
    QStringList shown;
    for (const VELK::Point_file_error& e : r.errors)
        shown << QString::fromStdString(VELK::describe(e));
    // A refused text gives its errors alone: rows the callback may have collected by then are
    // dropped from the list.
    if (!r.ok())
        return shown;
    for (const VELK::Point_file_error& e : r.skipped_errors)
        shown << QStringLiteral("skipped ") + QString::fromStdString(VELK::describe(e));
    // This counts rows, not errors: the row "a,b" under the header "x,y" gives two "skipped" lines
    // but "1 skipped".
    if (r.skipped != 0)
        shown << QStringLiteral("%1 skipped").arg(r.skipped);
    // The expected lists depend on this order: rows, then skipped errors, then the count.
    return rows + shown;
}

// Renders the columns used as one line, x and y first and the optional ones only when present. The
// format counts fields from 0 and the text from 1, as the error messages do: x_column 3 and
// y_column 1 give "x 4 y 2".
QString columns_text(const VELK::Point_file_format& f)
{
    // The marker for no column is tested before 1 is added, so it shows as "-" and not as a field
    // number.
    const auto c = [](std::size_t i) { return i == VELK::no_column ? QStringLiteral("-") : QString::number(i + 1); };
    QString out = QStringLiteral("x %1 y %2").arg(c(f.x_column), c(f.y_column));
    if (f.weight_column != VELK::no_column)
        out += QStringLiteral(" weight ") + c(f.weight_column);
    if (f.sx_column != VELK::no_column)
        out += QStringLiteral(" sx ") + c(f.sx_column);
    if (f.sy_column != VELK::no_column)
        out += QStringLiteral(" sy ") + c(f.sy_column);
    if (f.rxy_column != VELK::no_column)
        out += QStringLiteral(" rxy ") + c(f.rxy_column);
    if (f.excluded_column != VELK::no_column)
        out += QStringLiteral(" excluded ") + c(f.excluded_column);
    // The tables expect "named" when x and y were both found by their header names. Choosing
    // either of them by an option drops it; choosing just a weight or correlation column does not.
    if (f.xy_named)
        out += QStringLiteral(" named");
    return out;
}

} // namespace

// Qt Test runs each private slot as a test and takes a slot ending in _data as the table of the
// slot it is named after. read_columns and check_read stand outside the slots section so that they
// are not run as tests themselves.
class Test_point_columns : public QObject {
    Q_OBJECT
    // The columns of the tables of texts read: text, options, what is read
    // (rows, or the errors), and the columns used.
    static void read_columns()
    {
        // check_read fetches these columns by name and type, so a change here must be made there
        // as well. Each newRow must stream its values in this same order.
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QStringList>("read");
        QTest::addColumn<QString>("columns");
    }
    // Shared body of the four slots below. A failing QCOMPARE returns from check_read alone, not
    // from the slot that called it, so code added after the call in a slot would still run.
    static void check_read();

private slots:
    void column_choice_data();
    void column_choice();
    // Columns chosen by name or number, or as the header names them.
    void chosen_columns_data();
    void chosen_columns() { check_read(); }
    // Rows with too many fields, bad rows refused or skipped.
    void rows_data();
    void rows() { check_read(); }
    // Weights, uncertainties and the excluded column.
    void optional_columns_data();
    void optional_columns() { check_read(); }
    // Columns asked for that are not there; delimiter, decimal mark and
    // header forced.
    void forms_data();
    void forms() { check_read(); }
    void every_row_fails_data();
    void every_row_fails();
    void columns_need_choosing_data();
    void columns_need_choosing();
    void in_blocks_with_options();
    void preview_data();
    void preview();
};

void Test_point_columns::column_choice_data()
{
    // The expected name and number exclude each other: text that counts as a field number leaves
    // the name empty, and text that is a name leaves the number 0.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("number");
    QTest::newRow("a number") << "3"
                              << "" << 3;
    QTest::newRow("a name") << "time"
                            << "time" << 0;
    // Field numbers start at 1 and 0 stands for no number, so "0" has to be kept as a name.
    QTest::newRow("zero is a name") << "0"
                                    << "0" << 0;
    QTest::newRow("digits and more") << "3a"
                                     << "3a" << 0;
    // Eleven digits are taken as a name instead of being turned into a huge field number.
    QTest::newRow("too many digits") << "12345678901"
                                     << "12345678901" << 0;
    // The text is not trimmed: one blank before the digit is enough to make it a name.
    QTest::newRow("blank around") << " 2"
                                  << " 2" << 0;
    QTest::newRow("nothing") << ""
                             << "" << 0;
}

void Test_point_columns::column_choice()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(int, number);
    const VELK::Column_choice c = VELK::column_choice(text.toStdString());
    QCOMPARE(QString::fromStdString(c.name), name);
    QCOMPARE(c.number, std::size_t(number));
    // A choice counts as given for any text but the empty one, including "0", whose number is 0
    // but whose name is set.
    QCOMPARE(c.given(), !text.isEmpty());
}

void Test_point_columns::chosen_columns_data()
{
    read_columns();
    QTest::newRow("named x and y") << QByteArray("x,y\n1,2\n") << "" << QStringList{"1 2"} << "x 1 y 2 named";
    // Case and position do not matter: X is field 4 and Y field 2, so the row 1,2,a,3 gives "3 2".
    // The text "a" in the unused note column is no error.
    QTest::newRow("named in capitals, other columns")
        << QByteArray("id,Y,note,X\n1,2,a,3\n") << "" << QStringList{"3 2"} << "x 4 y 2 named";
    // With neither x nor y in the header, the first two columns are taken, even though the first
    // is an id here.
    QTest::newRow("other names: the first two")
        << QByteArray("id,time,temperature\n1,0.5,20\n") << "" << QStringList{"1 0.5"} << "x 1 y 2";
    QTest::newRow("other names chosen") << QByteArray("id,time,temperature\n1,0.5,20\n") << "x=time|y=temperature"
                                        << QStringList{"0.5 20"} << "x 2 y 3";
    QTest::newRow("chosen by number") << QByteArray("t,u,v\n1,2,3\n") << "x=3|y=1" << QStringList{"3 1"} << "x 3 y 1";
    // The explicit choice is settled first: y takes field 1, and x then gets the first field left,
    // which is field 2.
    QTest::newRow("only y chosen: x the first left")
        << QByteArray("a,b,c\n1,2,3\n") << "y=1" << QStringList{"2 1"} << "x 2 y 1";
    // The option beats the header: x is field 1 although a column named x exists, while y is still
    // found by its name.
    QTest::newRow("only x chosen: y the one named y")
        << QByteArray("a,y,x\n1,2,3\n") << "x=a" << QStringList{"1 2"} << "x 1 y 2";
    // T comes first and would match if case were ignored, yet x=t must pick field 2, the exact
    // match.
    QTest::newRow("a name exact before one in another case")
        << QByteArray("T,t,v\n1,2,3\n") << "x=t|y=v" << QStringList{"2 3"} << "x 2 y 3";
    QTest::newRow("a name in another case")
        << QByteArray("Time,Temp\n1,2\n") << "x=time|y=TEMP" << QStringList{"1 2"} << "x 1 y 2";
    // Quotes come off before names are compared, and a comma between them does not split the
    // field, so a,b is a single name.
    QTest::newRow("quoted names") << QByteArray("\"a,b\",\"c\"\n1,2\n") << "x=c|y=a,b" << QStringList{"2 1"}
                                  << "x 2 y 1";
    QTest::newRow("a quote doubled in a quoted name")
        << QByteArray("\"say \"\"hi\"\"\",\"c\"\n1,2\n") << "x=c|y=say \"hi\"" << QStringList{"2 1"} << "x 2 y 1";
    // A first line of numbers is data, not a header, so both lines give a row.
    QTest::newRow("no header, field numbers")
        << QByteArray("1,2,3\n4,5,6\n") << "x=2|y=3" << QStringList{"2 3", "5 6"} << "x 2 y 3";
    // Without a header there is nothing to check the field number against, so the error comes from
    // the row itself and shows the whole line. With a header the same mistake is found at the
    // header, as the forms table shows.
    QTest::newRow("no header, a field past the row's")
        << QByteArray("1,2\n") << "x=1|y=3" << QStringList{"1: field 3: missing field: '1,2'"} << "x 1 y 3";
    // "X (mm)" does not count as x, so the reader falls back to the first two columns and fails on
    // the names in field 2, once for each row.
    QTest::newRow("units in names, not chosen")
        << QByteArray("id,Name,X (mm),Y (mm)\n1,Sample 1,0.5,1.5\n2,Sample 2,1,2\n") << ""
        << QStringList{"2: field 2 ('Name'): not a number: 'Sample 1'", "3: field 2 ('Name'): not a number: 'Sample 2'"}
        << "x 1 y 2";
    // A chosen name has to match with its unit, though its case may differ: "y (MM)" finds "Y
    // (mm)".
    QTest::newRow("units in names, chosen") << QByteArray("id,Name,X (mm),Y (mm)\n1,Sample 1,0.5,1.5\n")
                                            << "x=X (mm)|y=y (MM)" << QStringList{"0.5 1.5"} << "x 3 y 4";
    // The comma inside "b,r" must not split the unused name column, or x and y would shift by one
    // field.
    QTest::newRow("text columns") << QByteArray("name,x,y\nfoo,1,2\n\"b,r\",3,4\n") << "" << QStringList{"1 2", "3 4"}
                                  << "x 2 y 3 named";
}

void Test_point_columns::rows_data()
{
    read_columns();
    QTest::newRow("more fields than the header")
        << QByteArray("x,y\n1,2\n1.0,2.0,3.0\n") << "" << QStringList{"3: field 3: more fields than the header: '3.0'"}
        << "x 1 y 2 named";
    // The quoting error is reported in place of the surplus field when both apply to field 3.
    QTest::newRow("more fields, the extra one quoted wrong")
        << QByteArray("x,y\n1,2,\"3\n") << "" << QStringList{"2: field 3: no closing quote: '\"3'"} << "x 1 y 2 named";
    // Quoting is checked in unused columns too, since a misplaced quote puts the division of the
    // line into fields in doubt.
    QTest::newRow("a field not read quoted wrong")
        << QByteArray("x,y,note\n1,2,\"a\"b\n") << ""
        << QStringList{"2: field 3 ('note'): text after the closing quote: '\"a\"b'"} << "x 1 y 2 named";
    // The open quote takes in the comma after it, so the rest of the line is one field 3.
    QTest::newRow("a field not read quoted wrong, no header")
        << QByteArray("1,2,\"a,b\n") << "" << QStringList{"1: field 3: no closing quote: '\"a,b'"} << "x 1 y 2";
    // Trailing delimiters are let through: fields beyond the header are an error when they hold
    // something, not when they are empty or blank.
    QTest::newRow("empty fields beyond the header")
        << QByteArray("x,y\n1,2,\n3,4, ,\n") << "" << QStringList{"1 2", "3 4"} << "x 1 y 2 named";
    QTest::newRow("no header, more fields is fine")
        << QByteArray("1,2\n3,4,5\n") << "" << QStringList{"1 2", "3 4"} << "x 1 y 2";
    QTest::newRow("bad rows refuse") << QByteArray("x,y\n1,2\na,3\n4,5\n6\n") << ""
                                     << QStringList{"3: field 1 ('x'): not a number: 'a'",
                                                    "5:2: fewer than two fields: '6'"}
                                     << "x 1 y 2 named";
    QTest::newRow("bad rows skipped") << QByteArray("x,y\n1,2\na,3\n4,5\n6\n") << "skip"
                                      << QStringList{"1 2", "4 5", "skipped 3: field 1 ('x'): not a number: 'a'",
                                                     "skipped 5:2: fewer than two fields: '6'", "2 skipped"}
                                      << "x 1 y 2 named";
    QTest::newRow("a row with two errors skipped once")
        << QByteArray("x,y\n1,2\na,b\n") << "skip"
        << QStringList{"1 2", "skipped 3: field 1 ('x'): not a number: 'a'",
                       "skipped 3: field 2 ('y'): not a number: 'b'", "1 skipped"}
        << "x 1 y 2 named";
    // Skipping has a limit: when no row is left, the text is refused with one error in place of an
    // empty result.
    QTest::newRow("every row skipped") << QByteArray("x,y\na,1\nb,2\n") << "skip"
                                       << QStringList{"2:1: every row was skipped: none reads"} << "x 1 y 2 named";
}

void Test_point_columns::optional_columns_data()
{
    read_columns();
    // A weight of 0 is valid and the row is still handed over.
    QTest::newRow("weights") << QByteArray("x,y,weight\n1,2,3\n4,5,0\n") << "" << QStringList{"1 2 w=3", "4 5 w=0"}
                             << "x 1 y 2 weight 3 named";
    // The semicolon as delimiter lets 0,5 be read as 0.5. The empty weight in the second row
    // becomes 1, which read_text leaves out.
    QTest::newRow("weights named in capitals, empty is 1")
        << QByteArray("X;Y;Weight\n1;2;0,5\n3;4;\n") << "" << QStringList{"1 2 w=0.5", "3 4"}
        << "x 1 y 2 weight 3 named";
    QTest::newRow("weights chosen") << QByteArray("x,y,n\n1,2,3\n") << "weight=n" << QStringList{"1 2 w=3"}
                                    << "x 1 y 2 weight 3 named";
    QTest::newRow("weights by number without a header")
        << QByteArray("1 2 3\n") << "weight=3" << QStringList{"1 2 w=3"} << "x 1 y 2 weight 3";
    QTest::newRow("negative weight") << QByteArray("x,y,weight\n1,2,-1\n") << ""
                                     << QStringList{"2: field 3 ('weight'): negative weight: '-1'"}
                                     << "x 1 y 2 weight 3 named";
    // inf and nan do parse as numbers, so they get a message of their own, unlike plain text such
    // as "high" in a correlation column.
    QTest::newRow("infinite weight") << QByteArray("x,y,weight\n1,2,inf\n") << ""
                                     << QStringList{"2: field 3 ('weight'): not a finite number: 'inf'"}
                                     << "x 1 y 2 weight 3 named";
    QTest::newRow("weight nan") << QByteArray("x,y,weight\n1,2,nan\n") << ""
                                << QStringList{"2: field 3 ('weight'): not a finite number: 'nan'"}
                                << "x 1 y 2 weight 3 named";
    // Empty uncertainties are allowed and stay NaN, so the second row shows just x and y.
    QTest::newRow("uncertainties") << QByteArray("x,y,sx,sy\n1,2,0.1,0.2\n3,4,,\n") << ""
                                   << QStringList{"1 2 sx=0.10000000000000001 sy=0.20000000000000001", "3 4"}
                                   << "x 1 y 2 sx 3 sy 4 named";
    QTest::newRow("negative uncertainty")
        << QByteArray("x,y,sx,sy\n1,2,0.1,-0.2\n") << ""
        << QStringList{"2: field 4 ('sy'): negative uncertainty: '-0.2'"} << "x 1 y 2 sx 3 sy 4 named";
    // Both ends of the range, -1 and 1, are valid, and an empty field means 0.
    QTest::newRow("correlations by name, empty is 0")
        << QByteArray("x,y,sx,sy,rxy\n1,2,1,1,0.5\n3,4,1,1,\n5,6,1,1,-1\n7,8,1,1,1\n") << ""
        << QStringList{"1 2 sx=1 sy=1 rxy=0.5", "3 4 sx=1 sy=1", "5 6 sx=1 sy=1 rxy=-1", "7 8 sx=1 sy=1 rxy=1"}
        << "x 1 y 2 sx 3 sy 4 rxy 5 named";
    QTest::newRow("correlations named in capitals")
        << QByteArray("x;y;RXY\n1;2;-0,25\n") << "" << QStringList{"1 2 rxy=-0.25"} << "x 1 y 2 rxy 3 named";
    QTest::newRow("correlations chosen by name")
        << QByteArray("x,y,r\n1,2,0.75\n") << "rxy=r" << QStringList{"1 2 rxy=0.75"} << "x 1 y 2 rxy 3 named";
    // Without a header the surplus fourth field is ignored.
    QTest::newRow("correlations by number without a header")
        << QByteArray("1 2 0.5 9\n") << "rxy=3" << QStringList{"1 2 rxy=0.5"} << "x 1 y 2 rxy 3";
    // A column named r is not taken for correlations unless it is chosen, as it was two tables
    // rows earlier.
    QTest::newRow("no correlation column: 0")
        << QByteArray("x,y,r\n1,2,0.75\n") << "" << QStringList{"1 2"} << "x 1 y 2 named";
    QTest::newRow("correlation below -1")
        << QByteArray("x,y,rxy\n1,2,0.5\n3,4,-1.5\n") << ""
        << QStringList{"3: field 3 ('rxy'): correlation outside [-1, 1]: '-1.5'"} << "x 1 y 2 rxy 3 named";
    QTest::newRow("correlation above 1") << QByteArray("x,y,rxy\n1,2,1.5\n") << ""
                                         << QStringList{"2: field 3 ('rxy'): correlation outside [-1, 1]: '1.5'"}
                                         << "x 1 y 2 rxy 3 named";
    // 1.0000000000000002 reads as the next double above 1, so this fixes the limit as exact, with
    // no tolerance for rounding.
    QTest::newRow("correlation just above 1")
        << QByteArray("x,y,rxy\n1,2,1.0000000000000002\n") << ""
        << QStringList{"2: field 3 ('rxy'): correlation outside [-1, 1]: '1.0000000000000002'"}
        << "x 1 y 2 rxy 3 named";
    QTest::newRow("correlation nan") << QByteArray("x,y,rxy\n1,2,nan\n") << ""
                                     << QStringList{"2: field 3 ('rxy'): not a finite number: 'nan'"}
                                     << "x 1 y 2 rxy 3 named";
    QTest::newRow("correlation not a number")
        << QByteArray("x,y,rxy\n1,2,high\n") << "" << QStringList{"2: field 3 ('rxy'): not a number: 'high'"}
        << "x 1 y 2 rxy 3 named";
    // The column is chosen by number, but the message still gives the header's name for it, c.
    QTest::newRow("correlation chosen by number, skipped when bad")
        << QByteArray("a,b,c\n1,2,0.5\n3,4,2\n") << "rxy=3|skip"
        << QStringList{"1 2 rxy=0.5", "skipped 3: field 3 ('c'): correlation outside [-1, 1]: '2'", "1 skipped"}
        << "x 1 y 2 rxy 3";
    // The value is judged as a number, so 1.0 excludes as 1 does, and an empty field means not
    // excluded. Excluded rows are handed over with a flag, not dropped.
    QTest::newRow("excluded 0, 1 and empty")
        << QByteArray("x,y,excluded\n1,2,0\n3,4,1\n5,6,\n7,8,1.0\n") << ""
        << QStringList{"1 2", "3 4 excluded", "5 6", "7 8 excluded"} << "x 1 y 2 excluded 3 named";
    QTest::newRow("excluded 2") << QByteArray("x,y,excluded\n1,2,2\n") << ""
                                << QStringList{"2: field 3 ('excluded'): not 0 or 1: '2'"}
                                << "x 1 y 2 excluded 3 named";
    QTest::newRow("excluded yes") << QByteArray("x,y,excluded\n1,2,yes\n") << ""
                                  << QStringList{"2: field 3 ('excluded'): not 0 or 1: 'yes'"}
                                  << "x 1 y 2 excluded 3 named";
    // A missing field differs from an empty one: "1,2," would take the default weight, while "1,2"
    // is an error because the header promises a third field.
    QTest::newRow("optional columns missing in a row")
        << QByteArray("x,y,weight\n1,2\n") << "" << QStringList{"2: field 3 ('weight'): missing field: '1,2'"}
        << "x 1 y 2 weight 3 named";
    // The row alone could not show a double use, since a weight of 1 is not written; the expected
    // columns, with no weight among them, do.
    QTest::newRow("x chosen as a column named weight: not a weight too")
        << QByteArray("weight,y\n1,2\n") << "x=weight" << QStringList{"1 2"} << "x 1 y 2";
}

void Test_point_columns::forms_data()
{
    read_columns();
    // Field 1 goes to the weight before x and y are placed, so they become fields 2 and 3 and the
    // row 2,3,4 gives "3 4 w=2".
    QTest::newRow("weights chosen first: x and y the first two left")
        << QByteArray("n,a,b\n2,3,4\n") << "weight=1" << QStringList{"3 4 w=2"} << "x 2 y 3 weight 1";
    // One choice is by name and the other by number, so the clash shows only once both are
    // resolved to field 2. When the header or the choice is refused, the format still reports the
    // first two columns.
    QTest::newRow("a column chosen twice") << QByteArray("a,b,c\n1,2,3\n") << "x=b|weight=2"
                                           << QStringList{"1:1: field 2 is chosen for both x and weight"} << "x 1 y 2";
    // The data line settles the delimiter as a comma, which makes the semicolon after the closing
    // quote stray text. The position 1:2 is that of the opening quote, after one blank.
    QTest::newRow("a header that does not split with the data's delimiter")
        << QByteArray(" \"a;b\";c\n1,2\n") << ""
        << QStringList{"1:2: text after the closing quote in the header: '\"a;b\";c'"} << "x 1 y 2";
    QTest::newRow("a header forced with no closing quote")
        << QByteArray("a,\"b\n1,2\n") << "header=1" << QStringList{"1:3: no closing quote in the header: '\"b'"}
        << "x 1 y 2";
    QTest::newRow("a chosen column the header lacks")
        << QByteArray("time,temperature,humidity\n1,2,3\n") << "x=tmp"
        << QStringList{"1:1: no column 'tmp' in the header (time, temperature, humidity)"} << "x 1 y 2";
    // The header has three fields, so the wrong number is reported once at the header and not for
    // each row.
    QTest::newRow("a field number past the header's")
        << QByteArray("time,temperature,humidity\n1,2,3\n") << "y=5"
        << QStringList{"1:1: no field 5 in the header (3 fields: time, temperature, humidity)"} << "x 1 y 2";
    QTest::newRow("an optional column the header lacks")
        << QByteArray("# c\nx,y\n1,2\n") << "weight=w" << QStringList{"2:1: no column 'w' in the header (x, y)"}
        << "x 1 y 2";
    QTest::newRow("a name without a header")
        << QByteArray("1,2\n") << "x=time" << QStringList{"1:1: no header to find the column 'time' in"} << "x 1 y 2";
    QTest::newRow("delimiter detected, decimal comma")
        << QByteArray("1,5;2,5\n") << "" << QStringList{"1.5 2.5"} << "x 1 y 2";
    // Splitting 1,5;2,5 at commas gives 1, 5;2 and 5, and field 2 is no number. The semicolon seen
    // in the text no longer has a say.
    QTest::newRow("delimiter forced") << QByteArray("1,5;2,5\n") << "delimiter=,"
                                      << QStringList{"1: field 2: not a number: '5;2'"} << "x 1 y 2";
    // Forcing blanks does not bring in the decimal comma by itself; the next entry adds comma=1
    // and reads 2,5 as 2.5.
    QTest::newRow("blanks forced") << QByteArray("1 2,5\n") << "delimiter=blanks"
                                   << QStringList{"1: field 2: not a number: '2,5'"} << "x 1 y 2";
    QTest::newRow("blanks forced, decimal comma")
        << QByteArray("1 2,5\n") << "delimiter=blanks|comma=1" << QStringList{"1 2.5"} << "x 1 y 2";
    QTest::newRow("decimal point only") << QByteArray("1,5;2\n") << "comma=0"
                                        << QStringList{"1: field 1: not a number: '1,5'"} << "x 1 y 2";
    // Delimiter and decimal mark may be the same character as long as quotes keep the number in
    // one field.
    QTest::newRow("decimal comma in quotes of a comma file")
        << QByteArray("\"1,5\",2\n") << "comma=1" << QStringList{"1.5 2"} << "x 1 y 2";
    // The first line is used up as names although it holds numbers, so one row remains.
    QTest::newRow("header forced") << QByteArray("1,2\n3,4\n") << "header=1" << QStringList{"3 4"} << "x 1 y 2";
    QTest::newRow("no header forced") << QByteArray("x,y\n1,2\n") << "header=0"
                                      << QStringList{"1: field 1: not a number: 'x'", "1: field 2: not a number: 'y'"}
                                      << "x 1 y 2";
    // Digits in a choice mean a field number even when a column has that very name, so x=30 does
    // not find the third column.
    QTest::newRow("header forced, digits are field numbers")
        << QByteArray("10,20,30\n1,2,3\n") << "header=1|x=30|y=1"
        << QStringList{"1:1: no field 30 in the header (3 fields: 10, 20, 30)"} << "x 1 y 2";
}

void Test_point_columns::check_read()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, options);
    QFETCH(QStringList, read);
    QFETCH(QString, columns);
    VELK::Point_file_result r;
    // read_text has to run before the next line, since it fills r, whose format is compared there.
    QCOMPARE(read_text(text, options_from(options), &r), read);
    QCOMPARE(columns_text(r.format), columns);
}

void Test_point_columns::every_row_fails_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("line");
    // Both rows fail in fields 1 and 2, so both fields are named. The expected text is empty in
    // the entries below where no such advice is due.
    QTest::newRow("units in names") << QByteArray("Name,Label,X (mm),Y (mm)\nSample 1,a,0.5,1.5\nSample 2,b,1,2\n")
                                    << ""
                                    << "every row fails in field 1 ('Name') and field 2 ('Label'): choose the "
                                       "columns to read";
    // A header's name is shown as the offending text is: short, and its
    // control characters and bytes that are not UTF-8 written out.
    QTest::newRow("a name that cannot be shown as it stands")
        << QByteArray("x,\x01" + QByteArray(60, 'n') + "\xff\n1,a\n2,b\n") << ""
        << "every row fails in field 2 ('\\x01" + QString(36, QLatin1Char('n')) + "...'): choose the columns to read";
    QTest::newRow("one field") << QByteArray("id,Name,X\n1,Sample 1,0.5\n2,Sample 2,1\n") << ""
                               << "every row fails in field 2 ('Name'): choose the columns to read";
    // Optional columns count as well: the weight in field 3 is listed beside x and y, without
    // names because there is no header.
    QTest::newRow("three fields, no header")
        << QByteArray("a b c\nd e f\n") << "header=0|x=1|y=2|weight=3"
        << "every row fails in field 1, field 2 and field 3: choose the columns to read";
    // With skipping on, the rows' errors are no longer the reason for the refusal, yet the advice
    // must still name the failing field.
    QTest::newRow("all skipped") << QByteArray("id,Name,X\n1,Sample 1,0.5\n2,Sample 2,1\n") << "skip"
                                 << "every row fails in field 2 ('Name'): choose the columns to read";
    QTest::newRow("one row reads") << QByteArray("id,Name\n1,Sample 1\n2,3\n") << ""
                                   << "";
    // The first row fails in field 2 and the second in field 1: each row fails, but no field fails
    // in all of them, so no advice is given.
    QTest::newRow("rows fail in different fields") << QByteArray("a,b\n1,q\nq,1\n") << ""
                                                   << "";
    QTest::newRow("rows fail for their length") << QByteArray("a,b\n1\n2\n") << ""
                                                << "";
    QTest::newRow("no error") << QByteArray("x,y\n1,2\n") << ""
                              << "";
    // With no rows at all, "every row fails" would hold trivially; it must not lead to advice.
    QTest::newRow("no rows") << QByteArray("x,y\n") << ""
                             << "";
}

void Test_point_columns::every_row_fails()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, options);
    QFETCH(QString, line);
    VELK::Point_file_result r;
    // The returned list is not needed here; the call is made to fill r.
    read_text(text, options_from(options), &r);
    QCOMPARE(QString::fromStdString(VELK::every_row_fails(r)), line);
}

void Test_point_columns::columns_need_choosing_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("need");
    QTest::newRow("named x and y") << QByteArray("x,y\n1,2\n") << false;
    QTest::newRow("named among others") << QByteArray("id,X,Y,w\n1,2,3,4\n") << false;
    QTest::newRow("other names") << QByteArray("time,temperature\n1,2\n") << true;
    // One matching name is not enough: both x and y have to be found.
    QTest::newRow("only x named") << QByteArray("x,v\n1,2\n") << true;
    QTest::newRow("no header, two fields") << QByteArray("1,2\n3,4\n") << false;
    // The first line has two fields, but a later line of three is enough to leave the choice open.
    QTest::newRow("no header, a line of three") << QByteArray("1,2\n3,4,5\n") << true;
}

void Test_point_columns::columns_need_choosing()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, need);
    VELK::Point_file_result r;
    read_text(text, {}, &r);
    QCOMPARE(VELK::columns_need_choosing(r.format), need);
}

// Fed in blocks, with options: the same rows and errors as the whole text.
void Test_point_columns::in_blocks_with_options()
{
    // Packs the awkward cases into one text: a comment line, CR LF ends, decimal commas, text in
    // place of x, and a negative weight.
    const QByteArray text = "# c\r\nid;Name;X (mm);W\r\n1;a;0,5;2\r\n2;b;x;1\r\n3;c;1,5;-1\r\n4;d;2;1\r\n";
    const VELK::Point_file_options options = options_from("x=3|y=1|weight=W|skip");
    const QStringList whole = read_text(text, options);
    // The whole read is checked against a written list first, so the loop below compares with a
    // known result and not merely two runs with each other. From 1;a;0,5;2, field 3 gives x, field
    // 1 gives y and W the weight: "0.5 1 w=2".
    QCOMPARE(whole, (QStringList{"0.5 1 w=2", "2 4", "skipped 4: field 3 ('X (mm)'): not a number: 'x'",
                                 "skipped 5: field 4 ('W'): negative weight: '-1'", "2 skipped"}));
    // Block sizes run from one byte to the whole text, so cuts fall inside numbers, names and
    // comments, and between CR and LF.
    for (int block = 1; block <= text.size(); ++block) {
        QStringList rows;
        // A new reader for each block size, so nothing carries over from the previous pass.
        VELK::Point_file_reader reader(
            [&rows](const VELK::Point_row& p) {
                // Must format a row as read_text does. The weight is the one optional value this
                // text has, so the others are left out.
                rows << number(p.x) + QLatin1Char(' ') + number(p.y) + (p.weight != 1 ? " w=" + number(p.weight) : "");
            },
            0, options);
        // The last block is cut to what remains, as most sizes do not divide the length evenly.
        for (int at = 0; at < text.size(); at += block)
            reader.feed(std::string_view(text.constData() + at, std::size_t(std::min(block, int(text.size()) - at))));
        const VELK::Point_file_result r = reader.finish();
        for (const VELK::Point_file_error& e : r.skipped_errors)
            rows << QStringLiteral("skipped ") + QString::fromStdString(VELK::describe(e));
        // Written without a condition, unlike in read_text, because this text has two bad rows
        // whatever the block size.
        rows << QStringLiteral("%1 skipped").arg(r.skipped);
        QCOMPARE(rows, whole);
    }
}

void Test_point_columns::preview_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QStringList>("rows"); // the header's names first, when there is one

    // The byte order mark must not end up in the first name, nor CR in the last field. Blank and
    // comment lines give no row, and the field count is 3, from the longest row, not the header's
    // 2.
    QTest::newRow("comma, header") << QByteArray("\xEF\xBB\xBFtime,temp\r\n1,2\r\n\r\n# c\r\n3,4,5\r\n") << ""
                                   << "',' point header 3 fields" << QStringList{"time|temp", "1|2", "3|4|5"};
    // Fields are shown as text, so 1,5 keeps its comma although the decimal comma was detected.
    QTest::newRow("semicolons, decimal comma") << QByteArray("a;b\n1,5;2\n") << ""
                                               << "';' comma header 2 fields" << QStringList{"a|b", "1,5|2"};
    // With no comma in the data the decimal mark is reported as a point; forcing it on the same
    // text, further down, reports a comma.
    QTest::newRow("semicolons, no comma seen") << QByteArray("1;2\n") << ""
                                               << "';' point 2 fields" << QStringList{"1|2"};
    // Leading blanks are dropped and a run of blanks is one delimiter, while the blank inside the
    // quotes stays in the name.
    QTest::newRow("blanks, quoted") << QByteArray("  \"a b\" c\n1  2\n") << ""
                                    << "' ' point header 2 fields" << QStringList{"a b|c", "1|2"};
    QTest::newRow("a quote doubled in quotes") << QByteArray("\"say \"\"hi\"\"\",y\n1,\"\"\"2\"\"\"\n") << ""
                                               << "',' point header 2 fields" << QStringList{"say \"hi\"|y", "1|\"2\""};
    QTest::newRow("delimiter forced") << QByteArray("a;b,c\n1;2,3\n") << "delimiter=,"
                                      << "',' point header 2 fields" << QStringList{"a;b|c", "1;2|3"};
    QTest::newRow("header forced") << QByteArray("1,2\n3,4\n") << "header=1"
                                   << "',' point header 2 fields" << QStringList{"1|2", "3|4"};
    QTest::newRow("no header forced") << QByteArray("x,y\n3,4\n") << "header=0"
                                      << "',' point 2 fields" << QStringList{"x|y", "3|4"};
    QTest::newRow("decimal comma forced") << QByteArray("1;2\n") << "comma=1"
                                          << "';' comma 2 fields" << QStringList{"1|2"};
    // The preview does not refuse a line with an open quote: the rest of the line, quote included,
    // is shown as one field.
    QTest::newRow("a quote error shows the rest") << QByteArray("1,\"2,3\n") << ""
                                                  << "',' point 2 fields" << QStringList{"1|\"2,3"};
    // A text without rows still reports a form: comma, point, no header and 0 fields.
    QTest::newRow("nothing") << QByteArray("\n# c\n") << ""
                             << "',' point 0 fields" << QStringList{};
}

void Test_point_columns::preview()
{
    QFETCH(QByteArray, head);
    QFETCH(QString, options);
    QFETCH(QString, form);
    QFETCH(QStringList, rows);
    const VELK::Point_file_preview p =
        VELK::preview_points(std::string_view(head.constData(), std::size_t(head.size())), options_from(options), 2);
    // Joins fields with a bar, which none of the table's fields contains, so the division into
    // fields stays visible: "1,5|2" is two fields.
    const auto joined = [](const std::vector<std::string>& fields) {
        QStringList out;
        for (const std::string& f : fields)
            out << QString::fromStdString(f);
        return out.join(QLatin1Char('|'));
    };
    // The word for the header brings its own leading blank, so a text without one gives "',' point
    // 2 fields" with no double blank.
    QString shown = QStringLiteral("'%1' %2%3 %4 fields")
                        .arg(QLatin1Char(p.delimiter))
                        .arg(p.decimal_comma ? "comma" : "point")
                        .arg(p.header ? " header" : "")
                        .arg(p.fields);
    QCOMPARE(shown, form);
    QStringList all;
    // The names are compared as a first row, and only when a header was found; with header=0 the
    // same line turns up among the rows instead.
    if (p.header)
        all << joined(p.names);
    for (const std::vector<std::string>& row : p.rows)
        all << joined(row);
    QCOMPARE(all, rows);
}

VELK_TEST(Test_point_columns)
#include "test_point_columns.moc"
