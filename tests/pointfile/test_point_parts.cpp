// A text read in parts, each on its own thread, its head settling the form
// and the parts' results merged in order: the same rows, errors, groups and
// form as one pass over the whole text.
#include "velk_test.h"

#include "pointfile/line_reader.h"
#include "result_text.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <thread>

using result_text::Row;

namespace {

QByteArray repeated(const QByteArray& line, int times)
{
    QByteArray out;
    for (int i = 0; i < times; ++i)
        out += line;
    return out;
}

// A header whose x and y are fields 120 and 121, and rows with a quote
// error in each field before them: more groups of errors than are kept,
// between two errors of one group, which a part must count although it
// sees more groups before the second.
QByteArray many_groups()
{
    // Commas follow c1 to c119, so the "x,y" joined on below becomes fields 120 and 121.
    QByteArray header;
    for (int i = 1; i <= 119; ++i)
        header += "c" + QByteArray::number(i) + ',';
    // The 119 filler fields put the "q" where x is due. This row stands both before and after the
    // quote errors, which gives one group an early and a late error.
    const QByteArray bad_x = repeated("1,", 119) + "q,3\n";
    QByteArray text = header + "x,y\n" + repeated("1,", 119) + "2,3\n" + bad_x;
    // With k = 1 nothing is repeated and the line is a lone quote; with k = 3 two fields come
    // first and the quote opens field 3.
    for (int k = 1; k <= 119; ++k)
        text += repeated("1,", k - 1) + "\"\n";
    return text + bad_x + repeated("1,", 119) + "2,3\n";
}

// What one pass over the whole text gives: the yardstick for every cut.
struct Sequential {
    std::vector<Row> rows;
    VELK::Point_file_result result;
};

Sequential read_sequentially(std::string_view text, const VELK::Point_file_options& options)
{
    Sequential s;
    s.result = VELK::read_rows(
        text,
        [&](const VELK::Point_row& r) {
            // The text is copied into a string, so the row still has it after the callback
            // returns.
            s.rows.push_back({r, std::string(r.text)});
        },
        options);
    return s;
}

// The lines [b, e) hold.
std::size_t lines_in(const char* b, const char* e)
{
    // Only line ends are counted: "3,4\n5,6" gives 1, and a caller who wants the unfinished last
    // line must add it.
    std::size_t n = 0;
    for (const char* p = b; p < e; ++p)
        n += *p == '\n';
    return n;
}

} // namespace

class Test_point_parts : public QObject {
    Q_OBJECT
private slots:
    void same_as_one_pass_data();
    void same_as_one_pass();
    void head_that_does_not_settle_data();
    void head_that_does_not_settle();
};

void Test_point_parts::same_as_one_pass_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("skip");
    const QDir corpus(qEnvironmentVariable("VELK_SOURCE_DIR") + QStringLiteral("/pointfile/fuzz/corpus"));
    const QStringList files = corpus.entryList(QDir::Files, QDir::Name);
    // A wrong or unset source directory gives an empty list. Without this check the corpus rows
    // would then be missing unnoticed.
    QVERIFY(files.size() >= 10);
    for (const QString& name : files) {
        QFile file(corpus.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QTest::newRow(qPrintable(name)) << text << false;
        QTest::newRow(qPrintable(name + QStringLiteral(", skipping bad rows"))) << text << true;
    }
    QTest::newRow("more errors than are listed") << "x,y\n1,2\n" + repeated("a,b\n3,4\n", 15) + "5\n" << false;
    QTest::newRow("more groups than are kept") << many_groups() << false;
    // The comment and the first decimal comma come after two plain rows, so the cuts place them
    // now in the first part, now in the second.
    QTest::newRow("comments and decimal commas late") << QByteArray("x;y\n1;2\n3;4\n# note\n5,5;6\n") << false;
    QTest::newRow("other fields late") << QByteArray("1,2\n3,4\n5,6,7\n8,9\n") << false;
    QTest::newRow("NUL byte late") << QByteArray("x,y\n1,2\n3,4\n5,\0\n6,7\n", 21) << false;
    QTest::newRow("NUL byte after errors") << QByteArray("x,y\n1,2\na,4\n5,6\n\0\n", 19) << false;
    // The last row has no line end, which exercises the extra line in the count check of
    // same_as_one_pass.
    QTest::newRow("no line end at the end") << QByteArray("x,y\r\n1,2\r\n3,4\r\n5,6") << false;
    QTest::newRow("blanks") << QByteArray("  1 2\n3   4 \n\n 5\t6\n") << false;
}

// Cut after the head at every line end into two parts.
void Test_point_parts::same_as_one_pass()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, skip);
    VELK::Point_file_options options;
    options.skip_bad_rows = skip;
    const std::string_view whole(text.constData(), std::size_t(text.size()));
    const Sequential one = read_sequentially(whole, options);

    std::vector<Row> head_rows;
    VELK::Point_file_result head_result;
    VELK::internal::Line_form form;
    // The return value is the number of bytes the head takes, and 0 means not settled. The rows of
    // the head go to head_rows, and the form found here is what both parts are read with.
    const std::size_t head = VELK::internal::settle_form(
        whole,
        [&](const VELK::Point_row& r) {
            head_rows.push_back({r, std::string(r.text)});
        },
        options, head_result, form);
    if (head == 0)
        QSKIP("the head does not settle: read in one pass");
    const char* b = whole.data() + head;
    const char* e = whole.data() + whole.size();
    const std::size_t head_lines = lines_in(whole.data(), b);
    // The loop has no end condition because cut == e must be tried too; the break at the bottom
    // ends it. A cut at b leaves the first part empty, a cut at e the second.
    for (const char* cut = b;; ++cut) {
        // The end is exempt from the line end test. Otherwise a text without a last line end would
        // skip the break and run past its end.
        if (cut != b && cut != e && cut[-1] != '\n')
            continue;
        // Each part on its own thread, its lines counted from 1.
        const char* bounds[3] = {b, cut, e};
        // Each thread writes only the elements at its own index, so no lock is needed.
        std::vector<Row> rows[2];
        VELK::Point_file_result results[2];
        std::size_t lines[2] = {0, 0};
        std::thread threads[2];
        for (int i = 0; i < 2; ++i)
            threads[i] = std::thread([&, i] {
                lines[i] = VELK::internal::read_part(
                    form, bounds[i], bounds[i + 1], 1,
                    [&rows, i](const VELK::Point_row& r) {
                        rows[i].push_back({r, std::string(r.text)});
                    },
                    results[i]);
            });
        // Both threads must be done before their rows, results and line counts are read.
        for (std::thread& t : threads)
            t.join();
        // A fresh copy for each cut, since merging changes it and the next cut starts from the
        // head's result again.
        VELK::Point_file_result merged = head_result;
        std::vector<Row> all = head_rows;
        std::size_t first_line = head_lines + 1;
        for (int i = 0; i < 2; ++i) {
            // An unfinished last line counts as one: "3,4\r\n5,6" gives 1 + 1 = 2. The test e >
            // bounds[i] keeps an empty part at 0.
            QCOMPARE(lines[i],
                     lines_in(bounds[i], bounds[i + 1]) + (bounds[i + 1] == e && e > bounds[i] && e[-1] != '\n'));
            for (Row& r : rows[i]) {
                r.values.line += first_line - 1;
                all.push_back(r);
            }
            VELK::internal::merge_part(merged, std::move(results[i]), first_line);
            // Advanced only after the merge, which needs the number where this part starts. The
            // next part starts after these lines.
            first_line += lines[i];
        }
        const QString where = QStringLiteral("cut at byte %1").arg(cut - whole.data());
        QVERIFY2(result_text::result_lines(merged) == result_text::result_lines(one.result), qPrintable(where));
        QCOMPARE(result_text::result_lines(merged), result_text::result_lines(one.result));
        // For a text with errors only the results have to agree; the rows are compared when the
        // one pass succeeds.
        if (one.result.ok())
            QCOMPARE(result_text::rows_text(all), result_text::rows_text(one.rows));
        if (cut == e)
            break;
    }
}

void Test_point_parts::head_that_does_not_settle_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("header only") << QByteArray("x,y\n");
    QTest::newRow("first data line without its line end") << QByteArray("x,y\n1,2");
    // The length is given because the constructor would otherwise stop at the NUL byte.
    QTest::newRow("NUL byte in the head") << QByteArray("x,\0y\n1,2\n3,4\n", 13);
}

// A head that does not settle hands nothing over: the whole text is left to
// one pass.
void Test_point_parts::head_that_does_not_settle()
{
    QFETCH(QByteArray, text);
    int handed = 0;
    VELK::Point_file_result result;
    VELK::internal::Line_form form;
    QCOMPARE(VELK::internal::settle_form(
                 std::string_view(text.constData(), std::size_t(text.size())),
                 [&](const VELK::Point_row&) { ++handed; }, {}, result, form),
             std::size_t(0));
    // The caller starts again from the first byte, so a row handed over here would arrive twice.
    QCOMPARE(handed, 0);
}

VELK_TEST(Test_point_parts)
#include "test_point_parts.moc"
