// The program's own help pages in help/: every local link leads to a page
// (and to an anchor on it) that exists, every page can be reached from
// index.html, and every page leads back to the index.
#include "velk_test.h"

#include "help_viewer/help_file.h"
#include "help_viewer/help_page_check.h"
#include "help_viewer/qt_help_window.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTextBrowser>
#include <QtTest>

namespace {

struct Help_page {
    QStringList links;     // href values as written
    QSet<QString> anchors; // names and ids that a link's #fragment may point to
};

QString read(const QString& path)
{
    // A file that cannot be opened reads as an empty string. Its page then has no links, so the
    // test of the ways to and from the index fails.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

Help_page parse(const QString& html)
{
    Help_page page;
    // White space is asked for after the tag's a, which keeps out tags such as abbr; other
    // attributes may stand before href. Only values in double quotes are collected.
    static const QRegularExpression href(R"re(<a\s[^>]*href\s*=\s*"([^"]*)")re",
                                         QRegularExpression::CaseInsensitiveOption);
    // The name or id of any element counts, not just that of a link. The white space in front
    // keeps out attributes such as data-id, which only end in the word.
    static const QRegularExpression anchor(R"re(\s(?:name|id)\s*=\s*"([^"]*)")re",
                                           QRegularExpression::CaseInsensitiveOption);
    for (auto it = href.globalMatch(html); it.hasNext();)
        page.links.append(it.next().captured(1));
    for (auto it = anchor.globalMatch(html); it.hasNext();)
        page.anchors.insert(it.next().captured(1));
    return page;
}

// An address with a scheme, such as https: or mailto:, is not local. A bare name, a name with a
// #fragment, a lone #fragment and an empty string are.
bool is_local(const QString& href) { return !QRegularExpression("^[a-zA-Z][a-zA-Z0-9+.-]*:").match(href).hasMatch(); }

} // namespace

using namespace VELK;

// Qt Test runs initTestCase() first; the other slots work on the folder and the two maps it
// filled. Q_OBJECT in a source file needs the moc include at the end.
class Help_pages_test : public QObject {
    Q_OBJECT

    QDir help;
    QMap<QString, Help_page> pages; // by file name
    QMap<QString, QString> texts;   // by file name

private slots:
    void initTestCase()
    {
        const QByteArray source = qgetenv("VELK_SOURCE_DIR");
        QVERIFY2(!source.isEmpty(), "VELK_SOURCE_DIR is not set (CTest sets it)");
        help = QDir(QString::fromLocal8Bit(source) + "/help");
        QVERIFY2(help.exists("index.html"), qPrintable(help.filePath("index.html") + " is missing"));
        for (const QString& name : help.entryList({"*.html"}, QDir::Files)) {
            texts.insert(name, read(help.filePath(name)));
            pages.insert(name, parse(texts[name]));
        }
        // Loops over an almost empty map would pass with next to nothing checked.
        QVERIFY(pages.size() >= 4);
    }

    void local_links_resolve()
    {
        for (auto page = pages.cbegin(); page != pages.cend(); ++page)
            for (const QString& href : page->links) {
                QVERIFY2(!href.isEmpty(), qPrintable(page.key() + ": empty link"));
                if (!is_local(href))
                    continue;
                // zoom.html#keys gives the file zoom.html and the fragment keys; #keys alone gives
                // an empty file, which stands for the page itself.
                const QString file = href.section('#', 0, 0);
                const QString fragment = href.section('#', 1);
                const QString target = file.isEmpty() ? page.key() : file;
                // Has to come before pages[target]: on a key that is not there, operator[] would
                // add an empty page to the map.
                QVERIFY2(pages.contains(target), qPrintable(page.key() + ": " + href + " leads to no page in help/"));
                if (!fragment.isEmpty())
                    QVERIFY2(pages[target].anchors.contains(fragment),
                             qPrintable(page.key() + ": " + href + " names no anchor of " + target));
            }
    }

    void every_page_reachable_and_leads_home()
    {
        // Walks the links breadth first from the index. A page goes into reached when it is
        // queued, not when it is taken out, so each is queued once and links in a circle come to
        // an end.
        QSet<QString> reached{"index.html"};
        QStringList queue{"index.html"};
        while (!queue.isEmpty()) {
            const QString name = queue.takeFirst();
            for (const QString& href : pages[name].links) {
                const QString file = href.section('#', 0, 0);
                // Web links, links within the same page and unknown files are passed over; the
                // last are reported by local_links_resolve().
                if (is_local(href) && !file.isEmpty() && pages.contains(file) && !reached.contains(file)) {
                    reached.insert(file);
                    queue.append(file);
                }
            }
        }
        for (auto page = pages.cbegin(); page != pages.cend(); ++page) {
            QVERIFY2(reached.contains(page.key()), qPrintable(page.key() + " cannot be reached from index.html"));
            // The link has to be written just so: index.html#top would not count.
            if (page.key() != "index.html")
                QVERIFY2(page->links.contains("index.html"), qPrintable(page.key() + " has no link to index.html"));
        }
    }

    // The help window shows each page of ours, well within its limits: the
    // same pages with twice the nesting still pass.
    void pages_pass_the_page_check()
    {
        for (auto page = texts.cbegin(); page != texts.cend(); ++page) {
            const Help_file file = read_help_file(help.filePath(page.key()));
            QVERIFY2(file.ok(), qPrintable(page.key() + ": " + file.error));
            const Help_text text = decode_help_text(file.data);
            QVERIFY2(text.ok(), qPrintable(page.key() + ": " + text.error));
            const Help_page_fault fault = check_help_page(text.text);
            QVERIFY2(
                fault.empty(),
                qPrintable(QString("%1:%2:%3: %4").arg(page.key()).arg(fault.line).arg(fault.column).arg(fault.what)));
            const QString doubled = "<table><tr><td><ul><li>" + text.text + "</li></ul></td></tr></table>";
            QVERIFY2(check_help_page(doubled).empty(), qPrintable(page.key() + " nested in a table and a list"));
        }
    }

    // The zoom rectangle is green drawn by exclusive-or: what a user sees is
    // magenta on the white canvas and cyan over the blue points.
    void rubber_band_described_as_it_looks()
    {
        // Without its tags the text reads on across markup, and simplified() turns line breaks
        // into single spaces, so a phrase broken over two lines is still found.
        static const QRegularExpression tags("<[^>]*>");
        for (auto page = texts.cbegin(); page != texts.cend(); ++page) {
            const QString words = QString(page.value()).remove(tags).simplified();
            // Green may stand in another sentence, but not in one with the rectangle. The split is
            // at each full stop, also one inside a file name.
            for (const QString& sentence : words.split('.')) {
                const bool band = sentence.contains("rectangle", Qt::CaseInsensitive)
                                  || sentence.contains("rubber band", Qt::CaseInsensitive);
                QVERIFY2(!band || !sentence.contains("green", Qt::CaseInsensitive),
                         qPrintable(page.key() + " calls the rectangle green: " + sentence));
            }
        }
        // value() gives an empty string when there is no such page, so the first phrase then
        // fails.
        const QString navigation = QString(texts.value("navigation.html")).remove(tags).simplified();
        for (const char* phrase :
             {"exclusive-or", "magenta on the white canvas", "cyan where it crosses the blue points"})
            QVERIFY2(navigation.contains(phrase), phrase);
    }

    void index_opens_in_the_help_window()
    {
        // As the program opens it: home "help/index.html" under the source tree.
        VELK::Qt_help_window window("help/index.html", help.filePath(".."), nullptr, "help viewer");
        // The window is a local variable here, so it must not delete itself on closing.
        window.setAttribute(Qt::WA_DeleteOnClose, false);
        auto* browser = window.findChild<QTextBrowser*>("browser");
        QVERIFY(browser);
        QVERIFY(!browser->documentTitle().isEmpty());
        QVERIFY(browser->toPlainText().contains("least-squares", Qt::CaseInsensitive));
    }
};

VELK_TEST(Help_pages_test)
#include "test_help_pages.moc"
