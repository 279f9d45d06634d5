// The check of a page before the help window lays it out: what our own pages
// and ordinary HTML use passes, and each shape of page that would stall the
// layout is refused with the place where it goes wrong.
#include "velk_test.h"

#include "help_fixtures.h"
#include "help_viewer/help_page_check.h"

#include <QFile>
#include <QTextDocument>
#include <QTextFrame>
#include <QtTest>

using help_fixtures::nested_tables;
using help_fixtures::wide_table;
using namespace VELK;

namespace {

// All openings come first, so the element at depth n starts at column (n - 1) times the length of
// open, plus 1. Bold 65 deep: 64 * 3 + 1 = 193.
QString nested(const QString& open, const QString& close, int depth)
{
    return open.repeated(depth) + "x" + close.repeated(depth);
}

// Counts the levels below the given frame: a root frame without children gives 0, one table in it
// gives 1. Qt makes a frame of each table but not of a list, so nested lists add nothing here.
int frame_depth(const QTextFrame* frame)
{
    int deepest = 0;
    for (const QTextFrame* child : frame->childFrames())
        deepest = std::max(deepest, 1 + frame_depth(child));
    return deepest;
}

} // namespace

// Feeds pages to two checks: check_help_page reads the markup as text and gives a reason with its
// place, while check_help_layout looks at the document that QTextDocument built from it. The first
// pair of slots pins exact places in the text, the second runs both checks on seeds from the
// fuzzing corpus, and the third tries the layout check alone on generated pages. Changing a limit
// therefore moves the expected columns as well as the reasons.
class Help_page_check_test : public QObject {
    Q_OBJECT

private slots:
    void pages_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("what"); // empty: the page passes
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");

        QTest::newRow("empty") << ""
                               << "" << 0 << 0;
        QTest::newRow("plain text") << "Just some words.\n"
                                    << "" << 0 << 0;
        QTest::newRow("tables 8 deep") << nested_tables(8) << "" << 0 << 0;
        // Each level takes 7 + 4 + 4 = 15 characters, so the ninth table starts at 8 * 15 + 1 =
        // 121. Deeper nesting, as in the next row, is reported at the same place.
        QTest::newRow("tables 9 deep") << nested_tables(9) << "tables, lists and blocks nested more than 8 deep" << 1
                                       << 121;
        QTest::newRow("tables 5000 deep")
            << nested_tables(5000) << "tables, lists and blocks nested more than 8 deep" << 1 << 121;
        QTest::newRow("lists 9 deep") << "\n\n" + nested("<ul><li>", "</li></ul>", 9)
                                      << "tables, lists and blocks nested more than 8 deep" << 3 << 65;
        // Column 70 is the start of the last div. It is the ninth level if div, blockquote, ol,
        // dl, center, table, ul and two more divs count, and li, dd, tr and td do not.
        QTest::newRow("blocks of all kinds 9 deep")
            << "<div><blockquote><ol><li><dl><dd><center><table><tr><td><ul><li><div><div>x"
            << "tables, lists and blocks nested more than 8 deep" << 1 << 70;
        QTest::newRow("nine blocks one after another") << QString("<div>x</div>").repeated(9) << "" << 0 << 0;
        QTest::newRow("tables 9 deep without closing cells")
            << QString("<table><tr><td>").repeated(9) << "tables, lists and blocks nested more than 8 deep" << 1 << 121;
        // The toolkit does not let </b> close a table; neither does the check.
        QTest::newRow("tables kept open by a closing tag that crosses one")
            << QString("<b><table><tr><td></b>").repeated(9) << "tables, lists and blocks nested more than 8 deep" << 1
            << 180;
        QTest::newRow("bold 64 deep") << nested("<b>", "</b>", 64) << "" << 0 << 0;
        QTest::newRow("bold 65 deep") << nested("<b>", "</b>", 65) << "elements nested more than 64 deep" << 1 << 193;
        // A new p closes the one before it, and in the next rows li, td, tr, dt and dd end their
        // open sibling. If they piled up, these pages would exceed 64 levels.
        QTest::newRow("paragraphs not closed") << QString("<p>x").repeated(5000) << "" << 0 << 0;
        QTest::newRow("items not closed") << "<ul>" + QString("<li><p>x").repeated(5000) + "</ul>"
                                          << "" << 0 << 0;
        QTest::newRow("cells and rows not closed") << "<table>" + QString("<tr><td>a<td>b").repeated(1000) + "</table>"
                                                   << "" << 0 << 0;
        QTest::newRow("definitions not closed") << "<dl>" + QString("<dt>a<dd>b").repeated(1000) << "" << 0 << 0;
        QTest::newRow("void and self-closed elements")
            << QString("<br><hr><img src=a.png><br/>").repeated(60) << "" << 0 << 0;
        QTest::newRow("tags in comments") << "<!--" + QString("<table>").repeated(20) + "-->"
                                          << "" << 0 << 0;
        QTest::newRow("tags in quoted values") << "<p title=\"" + QString("<table>").repeated(20) + "\">x</p>"
                                               << "" << 0 << 0;
        QTest::newRow("tags in a style sheet") << "<style>" + QString("<table>").repeated(20) + "</style>"
                                               << "" << 0 << 0;
        QTest::newRow("table of 100 by 100") << wide_table(100, 100) << "" << 0 << 0;
        // A row takes 4 + 300 * 10 + 5 = 3009 characters. Before column 132698 lie 7 + 44 * 3009 +
        // 4 + 29 * 10 characters, so the check gives up at cell 30 of row 45, the 13230th cell.
        QTest::newRow("table of 300 by 300") << wide_table(300, 300) << "too much to lay out at once" << 1 << 132698;
        // Cells cost more inside other tables. These 900 are refused at the 101st, after 7 * 15 +
        // 7 + 3 * 309 + 4 + 10 * 10 = 1143 characters, while 10000 pass in a table of their own.
        QTest::newRow("wide table in tables")
            << nested_tables(7).replace("core", wide_table(30, 30)) << "too much to lay out at once" << 1 << 1144;
        QTest::newRow("word of 10000") << QString(10000, 'w') << "" << 0 << 0;
        QTest::newRow("word of 10001") << "a\n  " + QString(10001, 'w') << "a word or line longer than 10000 characters"
                                       << 2 << 3;
        // Inline tags do not end a word: 2001 * 5 = 10005 letters count as one, placed where its
        // first letter stands. The cells in the next row do end it.
        QTest::newRow("word across inline tags")
            << QString("<b>wwwww</b>").repeated(2001) << "a word or line longer than 10000 characters" << 1 << 4;
        QTest::newRow("words in cells") << "<table><tr>" + QString("<td>wwwww</td>").repeated(2001) + "</tr></table>"
                                        << "" << 0 << 0;
        QTest::newRow("long text of short words") << QString("word ").repeated(200000) << "" << 0 << 0;
        // Where a line cannot wrap, spaces no longer end the count: 2001 * 5 = 10005 with them,
        // though each word has four letters.
        QTest::newRow("line kept whole by nobr") << "<nobr>" + QString("word ").repeated(2001) + "</nobr>"
                                                 << "a word or line longer than 10000 characters" << 1 << 7;
        QTest::newRow("line kept whole by a style")
            << "<p style=\"white-space: nowrap\">" + QString("word ").repeated(2001)
            << "a word or line longer than 10000 characters" << 1 << 32;
        QTest::newRow("lines kept whole by a style sheet")
            << "<style>p { white-space: pre }</style><p>" + QString("word ").repeated(2001)
            << "a word or line longer than 10000 characters" << 1 << 41;
        // In preformatted text a line feed ends the count, so lines of nine characters pass
        // although the whole is 50000 long.
        QTest::newRow("preformatted lines") << "<pre>" + QString("word word\n").repeated(5000) + "</pre>"
                                            << "" << 0 << 0;
        QTest::newRow("preformatted long line") << "<pre>" + QString("word ").repeated(2001) + "</pre>"
                                                << "a word or line longer than 10000 characters" << 1 << 6;
        // The count is of source characters: 2001 entities show as 2001 signs but take 10005
        // characters in the text.
        QTest::newRow("entities") << QString("&amp;").repeated(2001) << "a word or line longer than 10000 characters"
                                  << 1 << 1;
        QTest::newRow("256 images") << QString("<img src=a.png> ").repeated(256) << "" << 0 << 0;
        QTest::newRow("257 images") << QString("<img src=a.png> ").repeated(257) << "more than 256 images" << 1 << 4097;
        QTest::newRow("70000 elements") << QString("<b>x</b> ").repeated(70000) << "" << 0 << 0;
        // Each element takes nine characters with its space, so 692307 / 9 = 76923 of them fit and
        // the next one is refused.
        QTest::newRow("100000 elements") << QString("<b>x</b> ").repeated(100000) << "too much to lay out at once" << 1
                                         << 692308;
        QTest::newRow("unterminated tag") << "<p>x<table"
                                          << "" << 0 << 0;
        QTest::newRow("unterminated comment") << "<p>x<!-- <table>"
                                              << "" << 0 << 0;
        QTest::newRow("lone angle brackets") << "a < b > c <"
                                             << "" << 0 << 0;
    }

    void pages()
    {
        QFETCH(QString, page);
        QFETCH(QString, what);
        QFETCH(int, line);
        QFETCH(int, column);
        const Help_page_fault fault = check_help_page(page);
        QCOMPARE(fault.what, what);
        QCOMPARE(fault.line, line);
        QCOMPARE(fault.column, column);
    }

    // Broken markup that the toolkit reads as deeper tables than the text
    // shows (found by fuzzing): each is refused by the check of the text or
    // by the check of the toolkit's reading, and what passes both is never
    // nested deeper than allowed.
    void toolkit_reading_data()
    {
        QTest::addColumn<QString>("seed"); // in help_viewer/fuzz/corpus
        QTest::addColumn<QString>("what"); // of the reading's check; empty: the text's check refuses
        QTest::newRow("cell outside a table") << "stray_cell.html"
                                              << "";
        QTest::newRow("comment left open") << "open_comment.html"
                                           << "";
        QTest::newRow("quote left open") << "open_quote.html"
                                         << "";
        QTest::newRow("tables broken up") << "broken_tables.html"
                                          << "tables nested more than 8 deep";
        QTest::newRow("tables 8 deep") << "nested.html"
                                       << "pass";
        QTest::newRow("sloppy markup") << "sloppy.html"
                                       << "pass";
    }

    void toolkit_reading()
    {
        QFETCH(QString, seed);
        QFETCH(QString, what);
        // Without VELK_SOURCE_DIR in the environment the path starts at the root of the file
        // system, and the open below fails with that name.
        QFile file(qEnvironmentVariable("VELK_SOURCE_DIR") + "/help_viewer/fuzz/corpus/" + seed);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QString text = QString::fromUtf8(file.readAll());
        const Help_page_fault by_text = check_help_page(text);
        QTextDocument doc;
        doc.setHtml(text);
        const Help_page_fault by_reading = check_help_layout(doc);
        // An empty what asks only that the text be refused. A reason other than pass needs the
        // text to pass first, so the fault is one that only the layout check finds.
        if (what.isEmpty()) {
            QVERIFY(!by_text.empty());
        } else if (what == "pass") {
            QVERIFY2(by_text.empty(), qPrintable(by_text.what));
            QVERIFY2(by_reading.empty(), qPrintable(by_reading.what));
        } else {
            QVERIFY2(by_text.empty(), qPrintable(by_text.what));
            QCOMPARE(by_reading.what, what);
        }
        // The depth is measured again by walking the frames, so a miscount shared by both checks
        // would still show for a page they let through.
        if (by_text.empty() && by_reading.empty())
            QVERIFY(frame_depth(doc.rootFrame()) <= Help_page_limits::block_depth);
    }

    void reading_of_large_pages_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("passes");
        QTest::newRow("table of 100 by 100") << wide_table(100, 100) << true;
        // The word core occurs once, so the big table takes its place inside a single outer one.
        // That one extra level is enough to turn 100 by 100 from passing to refused.
        QTest::newRow("table of 100 by 100 in a table")
            << nested_tables(1).replace("core", wide_table(100, 100)) << false;
        QTest::newRow("tables 8 deep") << nested_tables(8) << true;
        QTest::newRow("tables 9 deep") << nested_tables(9) << false;
        QTest::newRow("long text") << QString("word ").repeated(200000) << true;
    }

    // The reading's check counts the same work as the text's.
    void reading_of_large_pages()
    {
        QFETCH(QString, page);
        QFETCH(bool, passes);
        QTextDocument doc;
        doc.setHtml(page);
        QCOMPARE(check_help_layout(doc).empty(), passes);
    }
};

VELK_TEST(Help_page_check_test)
#include "test_help_page_check.moc"
