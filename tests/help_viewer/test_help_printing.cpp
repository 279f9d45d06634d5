// Printing the help window's document: page count and numbers, one-inch
// margins with nothing in them but the number, blue underlined links, and a
// cancelled set-up that prints nothing. The PDF is read back with poppler's
// pdftotext and pdftoppm.
#include "velk_test.h"

#include "canvas/print_setup.h"
#include "help_fixtures.h"
#include "help_viewer/qt_help_window.h"
#include "print_failure.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPalette>
#include <QPrinter>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <algorithm>
#include <memory>

using help_fixtures::write_file;

namespace {

struct Word {
    QRectF box; // in points, y downwards from the top of the page
    QString text;
};

struct Page {
    QSizeF size; // in points
    QList<Word> words;
};

// ok is true only if the program started, ended by itself within a minute and returned 0. The
// output comes back in either case, so the caller has to look at ok first.
QByteArray run(const QString& program, const QStringList& arguments, bool* ok)
{
    QProcess process;
    process.start(program, arguments);
    *ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!*ok)
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    return process.readAllStandardOutput();
}

// Every word of every page with its bounding box, as pdftotext -bbox reads it.
QList<Page> read_words(const QString& pdf, bool* ok)
{
    const QByteArray xhtml = run("pdftotext", {"-bbox", pdf, "-"}, ok);
    QList<Page> pages;
    QXmlStreamReader xml(xhtml);
    // readNextStartElement() gives false at the end of an element as well, so false means read on;
    // atEnd() ends the loop, on an error too. After a failed run nothing is read and the list is
    // empty.
    while (*ok && !xml.atEnd()) {
        if (!xml.readNextStartElement())
            continue;
        const auto a = xml.attributes();
        if (xml.name() == QLatin1String("page")) {
            pages.append({QSizeF(a.value("width").toDouble(), a.value("height").toDouble()), {}});
        } else if (xml.name() == QLatin1String("word") && !pages.isEmpty()) {
            const QRectF box(QPointF(a.value("xMin").toDouble(), a.value("yMin").toDouble()),
                             QPointF(a.value("xMax").toDouble(), a.value("yMax").toDouble()));
            pages.last().words.append({box, xml.readElementText()});
        }
    }
    // Output that merely stops early is let through here, and the callers look at the number of
    // pages themselves. Another XML error sets ok to false, so the pages read so far count for
    // nothing.
    if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError) {
        qWarning("pdftotext output: %s", qPrintable(xml.errorString()));
        *ok = false;
    }
    return pages;
}

// The pages rendered at 72 dots per inch, so that one pixel is one point.
QList<QImage> render(const QString& pdf, const QString& dir, bool* ok)
{
    const QString prefix = QDir(dir).filePath("page");
    run("pdftoppm", {"-r", "72", "-png", pdf, prefix}, ok);
    QList<QImage> images;
    // pdftoppm pads the page numbers with zeros to one width, so the order by name is the order of
    // the pages. The folder has to be a fresh one, or images left from another file would be
    // counted too.
    const QStringList files = QDir(dir).entryList({"page-*.png"}, QDir::Files, QDir::Name);
    for (const QString& file : files)
        images.append(QImage(QDir(dir).filePath(file)).convertToFormat(QImage::Format_RGB32));
    return images;
}

// The word lowest on the page: the page number.
const Word& lowest(const Page& page)
{
    // y grows downwards, so the lowest word has the greatest top. The page needs at least one
    // word, and the reference points into page.words, so page has to outlive it.
    return *std::max_element(page.words.begin(), page.words.end(),
                             [](const Word& a, const Word& b) { return a.box.top() < b.box.top(); });
}

// Each paragraph begins with its own code, P001 to P150, and each table row with T01 to T40, so
// that a lost or repeated one can be told by counting words.
QString long_document()
{
    QString html = "<html><body><h1>A long page</h1>";
    for (int i = 1; i <= 150; ++i) {
        html +=
            QString("<p>P%1 holds a few words so that the line is of some length.</p>").arg(i, 3, 10, QLatin1Char('0'));
        // Rules and the full-width table reach the edges of the body, which gives
        // check_white_margins() something to find if they are not cut there.
        if (i % 10 == 0)
            html += "<hr/>";
        if (i == 70) {
            html += "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\">";
            for (int r = 1; r <= 40; ++r)
                html += QString("<tr><td>T%1</td><td>cell</td></tr>").arg(r, 2, 10, QLatin1Char('0'));
            html += "</table>";
        }
    }
    return html + "</body></html>";
}

} // namespace

class Help_print_test : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Prints the window's document into a PDF file through the set-up seam,
    // on A4 paper. Returns the file name.
    QString print_to_pdf(VELK::Qt_help_window& window, const QString& name)
    {
        const QString file = QDir(dir.path()).filePath(name);
        // A PDF left from before could be taken for the new one if print() wrote nothing.
        QFile::remove(file);
        // print() calls this with its printer before it draws; true lets it go on and false
        // cancels, as cancelled_print_prints_nothing() shows.
        VELK::set_print_setup([file](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            printer.setPageSize(QPageSize(QPageSize::A4));
            return true;
        });
        window.print();
        // An empty function takes the lambda out again, so that a later print() does not write to
        // this file.
        VELK::set_print_setup({});
        return file;
    }

    // No word but the page number lies in the margins; the body starts one
    // inch in from the left and the top; the number sits right-aligned with
    // the body, just below it.
    static void check_margins(const Page& page, int number)
    {
        const double inch = 72;
        // Allows for rounding in the coordinates: on A4, about 595 by 842 points, body words may
        // lie between 71 and 524 across and between 71 and 771 down.
        const double slack = 1;
        const Word& last = lowest(page);
        // A failed check returns from this function only: the test counts as failed, but the
        // caller goes on.
        QCOMPARE(last.text, QString::number(number));
        QVERIFY2(qAbs(last.box.right() - (page.size.width() - inch)) < 1.5,
                 qPrintable(QString("number ends at %1").arg(last.box.right())));
        // On A4 the top of the number lies from 770 up to 780 points.
        QVERIFY2(last.box.top() >= page.size.height() - inch && last.box.top() < page.size.height() - inch + 10,
                 qPrintable(QString("number's top at %1").arg(last.box.top())));
        double left = page.size.width();
        double top = page.size.height();
        for (const Word& word : page.words) {
            // Told apart by address, not by text: a 1 in the body must still be checked. This
            // works since lowest() returns a reference into page.words.
            if (&word == &last)
                continue;
            QVERIFY2(word.box.left() >= inch - slack && word.box.right() <= page.size.width() - inch + slack
                         && word.box.top() >= inch - slack && word.box.bottom() <= page.size.height() - inch + slack,
                     qPrintable(QString("\"%1\" at %2,%3 - %4,%5 is in the margin")
                                    .arg(word.text)
                                    .arg(word.box.left())
                                    .arg(word.box.top())
                                    .arg(word.box.right())
                                    .arg(word.box.bottom())));
            left = std::min(left, word.box.left());
            top = std::min(top, word.box.top());
        }
        // Only the first page has a known start, the document's heading; later pages begin
        // wherever the break fell. With the number alone there is nothing to measure.
        if (number == 1 && page.words.size() > 1) {
            QVERIFY2(left < inch + 8, qPrintable(QString("text starts %1 pt from the left").arg(left)));
            QVERIFY2(top < inch + 10, qPrintable(QString("text starts %1 pt from the top").arg(top)));
        }
    }

    // Nothing but the page number is drawn in the margins: rules, table
    // borders and text are cut at the body's edges.
    static void check_white_margins(const QImage& image, int number)
    {
        const int inch = 72;
        // One pixel wider than the body on each side. An image of 595 by 842 gives columns 71 to
        // 523 and rows 71 to 770.
        const QRect body(inch - 1, inch - 1, image.width() - 2 * inch + 2, image.height() - 2 * inch + 2);
        // In the same image, columns 493 to 524 and rows 770 to 789.
        const QRect number_box(image.width() - inch - 30, image.height() - inch, 32, 20);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                if (body.contains(x, y) || number_box.contains(x, y))
                    continue;
                // White is 255; the lightest greys are let pass, as the edges of smoothed drawing
                // may leave them.
                if (qGray(image.pixel(x, y)) < 245)
                    QFAIL(qPrintable(QString("page %1: ink in the margin at %2,%3").arg(number).arg(x).arg(y)));
            }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(write_file(dir.path(), "short.html",
                           "<html><body><h1>Short</h1><p>One short page with a "
                           "<a href=\"short.html\">linkword</a> in it.</p></body></html>"));
        QVERIFY(write_file(dir.path(), "long.html", long_document()));
    }

    void one_page_data()
    {
        QTest::addColumn<QString>("home");
        QTest::newRow("short document") << "short.html";
        QTest::newRow("empty document") << "";
    }

    void one_page()
    {
        QFETCH(QString, home);
        VELK::Qt_help_window window(home, dir.path(), nullptr, "help viewer");
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        bool full_page = false;
        int resolution = 0;
        QWidget* parent = nullptr;
        const QString file = QDir(dir.path()).filePath("one.pdf");
        QFile::remove(file);
        VELK::set_print_setup([&](QPrinter& printer, QWidget* p) {
            // Read before the lines below change the printer: how print() hands it over is what is
            // tested.
            full_page = printer.fullPage();
            resolution = printer.resolution();
            parent = p;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            printer.setPageSize(QPageSize(QPageSize::A4));
            return true;
        });
        window.print();
        VELK::set_print_setup({});
        // In full-page mode the printer's origin is the corner of the paper, so the one-inch
        // margins checked below come from the drawing and not from the printer.
        QVERIFY(full_page);
        QCOMPARE(resolution, qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch()));
        QCOMPARE(parent, &window);

        bool ok = false;
        const QList<Page> pages = read_words(file, &ok);
        QVERIFY(ok);
        QCOMPARE(pages.size(), 1);
        check_margins(pages[0], 1);
        if (home.isEmpty())
            QCOMPARE(pages[0].words.size(), 1);
        else
            QVERIFY(pages[0].words.size() > 5);
    }

    void links_print_blue_and_underlined()
    {
        // Blue on paper even where the screen shows links in another colour.
        const QPalette saved = QGuiApplication::palette();
        QPalette red_links = saved;
        // If print() took the link colour from the palette, the link would come out red and no
        // blue run would be found.
        red_links.setColor(QPalette::Link, Qt::red);
        QGuiApplication::setPalette(red_links);
        // The palette belongs to the whole application. The guard puts it back on every way out,
        // also when a check fails and returns early.
        const auto restore = qScopeGuard([&] { QGuiApplication::setPalette(saved); });
        VELK::Qt_help_window window("short.html", dir.path(), nullptr, "help viewer");
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        const QString file = print_to_pdf(window, "link.pdf");
        QTemporaryDir images_dir;
        bool ok = false;
        const QList<QImage> images = render(file, images_dir.path(), &ok);
        QVERIFY(ok);
        QCOMPARE(images.size(), 1);
        // The underline is the one long horizontal run of blue.
        int longest = 0;
        for (int y = 0; y < images[0].height(); ++y) {
            int run_length = 0;
            for (int x = 0; x < images[0].width(); ++x) {
                const QRgb p = images[0].pixel(x, y);
                // Pure blue has 0 for red and green; the limits leave room for smoothed edges.
                // White fails on its red of 255.
                const bool blue = qBlue(p) > 150 && qRed(p) < 110 && qGreen(p) < 110;
                // One pixel of another colour starts the count anew, so the letters, with gaps
                // between and within them, give short runs and the line below them a long one.
                run_length = blue ? run_length + 1 : 0;
                longest = std::max(longest, run_length);
            }
        }
        QVERIFY2(longest >= 20, qPrintable(QString("longest blue run: %1 px").arg(longest)));
    }

    void long_document_pages()
    {
        VELK::Qt_help_window window("long.html", dir.path(), nullptr, "help viewer");
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        const QString file = print_to_pdf(window, "long.pdf");
        bool ok = false;
        const QList<Page> pages = read_words(file, &ok);
        QVERIFY(ok);
        QVERIFY2(pages.size() >= 3, qPrintable(QString("%1 pages").arg(pages.size())));

        // Numbered in order, every paragraph and table row printed exactly
        // once, and no page without content (no page lost, none added).
        QMap<QString, int> seen;
        for (int i = 0; i < pages.size(); ++i) {
            check_margins(pages[i], i + 1);
            int content = 0;
            // Matches the codes of long_document() alone; neither the page number nor the other
            // words have this form.
            for (const Word& word : pages[i].words)
                if (QRegularExpression("^[PT]\\d{2,3}$").match(word.text).hasMatch()) {
                    ++seen[word.text];
                    ++content;
                }
            QVERIFY2(content > 0, qPrintable(QString("page %1 is empty").arg(i + 1)));
        }
        // All 190 codes occur, so nothing is lost; the loop below finds a repeated one, such as a
        // row drawn on both sides of a page break.
        QCOMPARE(seen.size(), 150 + 40);
        for (auto it = seen.cbegin(); it != seen.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(QString("%1 printed %2 times").arg(it.key()).arg(it.value())));

        QTemporaryDir images_dir;
        const QList<QImage> images = render(file, images_dir.path(), &ok);
        QVERIFY(ok);
        QCOMPARE(images.size(), pages.size());
        for (int i = 0; i < images.size(); ++i)
            check_white_margins(images[i], i + 1);
    }

    void cancelled_print_prints_nothing()
    {
        VELK::Qt_help_window window("short.html", dir.path(), nullptr, "help viewer");
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        const QString file = QDir(dir.path()).filePath("cancelled.pdf");
        int asked = 0;
        // The printer is set up in full before the refusal, so a print() that went on regardless
        // would leave this file.
        VELK::set_print_setup([&](QPrinter& printer, QWidget*) {
            ++asked;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            return false;
        });
        window.print();
        VELK::set_print_setup({});
        // Without this, a print() that never asked would pass as well.
        QCOMPARE(asked, 1);
        QVERIFY(!QFile::exists(file));
    }

    void printing_that_fails_is_reported_data()
    {
        // kind picks the target in the test below; why is a part of the message it has to find.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        QTest::newRow("a device that is always full") << "/dev/full"
                                                      << " is not a regular file.";
        QTest::newRow("a FIFO nobody reads") << "fifo"
                                             << " is not a regular file.";
        QTest::newRow("a file size limit") << "limit"
                                           << " could not be written in full";
        QTest::newRow("a missing folder") << "missing"
                                          << "cannot write";
    }

    void printing_that_fails_is_reported()
    {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        QTemporaryDir out;
        QVERIFY(out.isValid());
        QString path = out.filePath("help.pdf");
        std::unique_ptr<print_failure::Fifo> fifo;
        if (kind == "/dev/full")
            path = kind;
        else if (kind == "fifo")
            fifo = std::make_unique<print_failure::Fifo>(path);
        else if (kind == "missing")
            path = out.filePath("no such folder/help.pdf");
        QVERIFY(!fifo || fifo->ok());
        // Taken once the FIFO is there, so an unchanged list means that print() left nothing
        // behind, not even a part of a file.
        const QStringList files_before = print_failure::entries(out.path());
        VELK::Qt_help_window window("short.html", dir.path(), nullptr, "help viewer");
        window.setAttribute(Qt::WA_DeleteOnClose, false);

        // Checks in the child as in this process: 0 when all is as it should be.
        auto print = [&] {
            // The numbers returned tell which check failed. QVERIFY will not do here, for a
            // failure noted in a child process would not reach this one.
            print_failure::Print_to target(path);
            window.print();
            if (target.reports.size() != 1)
                return 1;
            const QString& m = target.reports[0];
            if (!m.startsWith("Printing failed: ") || !m.contains(path) || !m.contains(why))
                return 2;
            if (print_failure::entries(out.path()) != files_before)
                return 3;
            if (fifo && fifo->written() != 0)
                return 4;
            return 0;
        };
        // Only the row with the limit goes through with_file_size_limit(). A 3 in the failure
        // message, say, means that the folder's contents changed.
        QCOMPARE(kind == "limit" ? print_failure::with_file_size_limit(1024, print) : print(), 0);
    }
};

VELK_TEST(Help_print_test)
#include "test_help_printing.moc"
