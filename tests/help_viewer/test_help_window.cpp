// The help window: what it shows on opening, its menus and toolbar, link
// following with the history, the status bar read-out of links, the path box,
// and that web addresses are never followed.
#include "velk_test.h"

#include "help_fixtures.h"
#include "help_viewer/qt_help_window.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPointer>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

using help_fixtures::Bad_input;
using help_fixtures::link_position;
using help_fixtures::make_bad_inputs;
using help_fixtures::write_file;

namespace {

// One link to a page in the folder, then one for each kind of address that must not be followed.
// The tests find links by these exact href values, so a change here needs the same change in their
// rows.
const char* const index_html = "<html><head><title>Index</title></head><body>"
                               "<h1>Index</h1>"
                               "<p><a href=\"second.html\">second</a></p>"
                               "<p><a href=\"https://example.org/page.html\">https</a></p>"
                               "<p><a href=\"http://example.org/\">http</a></p>"
                               "<p><a href=\"ftp://example.org/file.txt\">ftp</a></p>"
                               "<p><a href=\"mailto:someone@example.org\">mailto</a></p>"
                               "</body></html>";

const char* const second_html =
    "<html><body><h1>Second</h1><p><a href=\"index.html\">back to the index</a></p></body></html>";

} // namespace

// Each test opens a window of its own with open(), so no history passes from one test to another.
// The pages they share are written once, before the first test.
class Help_window_test : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QTemporaryDir bad_dir; // what must not be shown
    // Filled in initTestCase(), which Qt Test calls before the data functions that read it.
    std::vector<Bad_input> bad;

    // A help window on dir, shown at the size the program uses; deleted at
    // the end of the test unless it closed itself.
    struct Opened {
        // Goes null when the window deletes itself on closing. The destructor then deletes a null
        // pointer, which does nothing, and no window is deleted twice.
        QPointer<VELK::Qt_help_window> window;
        ~Opened() { delete window.data(); }
        // The widgets are looked up by object name; a name that is not found gives null. None of
        // these may be called once the window has closed itself.
        QTextBrowser* browser() const { return window->findChild<QTextBrowser*>("browser"); }
        QComboBox* path_box() const { return window->findChild<QComboBox*>("path box"); }
        QToolButton* button(const char* name) const
        {
            // The name backward finds the object called "backward button"; action() does the same
            // with "backward action".
            return window->findChild<QToolButton*>(QString::fromLatin1(name) + " button");
        }
        QAction* action(const char* name) const
        {
            return window->findChild<QAction*>(QString::fromLatin1(name) + " action");
        }
        // The file name alone: a source ending in sub/b.html gives b.html. path() is decoded, so a
        // name with a # or % in it comes back as it was typed. Without a page the result is empty.
        QString shown() const { return QFileInfo(browser()->source().path()).fileName(); }
    };

    std::unique_ptr<Opened> open(const QString& home, const QString& path)
    {
        auto opened = std::make_unique<Opened>();
        // Made with new and without a parent, because the window deletes itself when it is closed;
        // otherwise Opened deletes it.
        opened->window = new VELK::Qt_help_window(home, path, nullptr, "help viewer");
        opened->window->resize(400, 400);
        opened->window->show();
        // Only a warning: what follows may still work, and the test's own checks decide.
        if (!QTest::qWaitForWindowExposed(opened->window))
            qWarning("help window not exposed");
        return opened;
    }

    // Checks that the link really lies under the point before it clicks there, or a miss would
    // look like a link that does nothing. The point is in the viewport's coordinates, so the click
    // goes to the viewport and not to the browser.
    static void click_link(QTextBrowser* browser, const QString& href)
    {
        const QPoint at = link_position(browser, href);
        QVERIFY2(browser->anchorAt(at) == href, qPrintable("no link to " + href + " on screen"));
        QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    static void type_path(QComboBox* box, const QString& text)
    {
        QLineEdit* edit = box->lineEdit();
        // Replaces what the box held; Return then has the text taken as if typed by hand.
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    void bad_inputs_data() const
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("why");
        // One row for each bad input, so a failure is reported under its name.
        for (const Bad_input& b : bad)
            QTest::newRow(qPrintable(b.name)) << b.path << b.why;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        QVERIFY(write_file(dir.path(), "index.html", index_html));
        QVERIFY(write_file(dir.path(), "second.html", second_html));
        QVERIFY(write_file(dir.path(), "sub/a.html",
                           "<html><body><p>Page A</p><p><a href=\"b.html\">to b</a></p></body></html>"));
        QVERIFY(write_file(dir.path(), "sub/b.html", "<html><body><p>Page B</p></body></html>"));
        QVERIFY(bad_dir.isValid());
        bad = make_bad_inputs(bad_dir.path());
        // An empty list would leave the tests of bad inputs without a row.
        QVERIFY(!bad.empty());
    }

    // Qt Test looks for a function named after the test with _data at the end, so each of the two
    // tests has its own that passes on the shared rows.
    void typed_bad_inputs_are_refused_data() { bad_inputs_data(); }

    // Typed into the path box, each is refused at once with a message in the
    // browser; the typed text stays in the box, and the window goes on.
    void typed_bad_inputs_are_refused()
    {
        QFETCH(QString, path);
        QFETCH(QString, why);
        auto opened = open("index.html", dir.path());
        type_path(opened->path_box(), path);
        const QString shown = opened->browser()->toPlainText();
        // Only the start is fixed, so the message may go on with details.
        QVERIFY2(shown.startsWith("Cannot open " + path + ": " + why), qPrintable(shown));
        // The browser holds a short message, not the contents of the file.
        QVERIFY(shown.size() < 200);
        QCOMPARE(opened->path_box()->currentText(), path);
        // The refused path is also kept in the list of the box.
        QVERIFY(opened->path_box()->findText(path) >= 0);
        // A refusal is a step in the history like any page: backward leaves it, forward shows the
        // message again, and home leads out of it.
        QTest::mouseClick(opened->button("backward"), Qt::LeftButton);
        QCOMPARE(opened->shown(), QString("index.html"));
        QTest::mouseClick(opened->button("forward"), Qt::LeftButton);
        QVERIFY(opened->browser()->toPlainText().startsWith("Cannot open " + path));
        QTest::mouseClick(opened->button("home"), Qt::LeftButton);
        QVERIFY(opened->browser()->toPlainText().startsWith("Index"));
    }

    void linked_and_embedded_bad_inputs_are_refused_data() { bad_inputs_data(); }

    // Linked from a page, each is refused the same way; embedded as an image,
    // it is not shown and the page around it is.
    void linked_and_embedded_bad_inputs_are_refused()
    {
        QFETCH(QString, path);
        QFETCH(QString, why);
        // By full path: the toolkit would look a relative name up in the
        // working directory if it ever read the file itself.
        const QString href = path;
        // Written again for each row, with the same path once as an image and once as a link.
        QVERIFY(write_file(bad_dir.path(), "page.html",
                           "<html><body><p>Before <img src=\"" + href
                               + "\"> after</p>"
                                 "<p><a href=\""
                               + href + "\">the link</a></p></body></html>"));
        auto opened = open("page.html", bad_dir.path());
        // The image's place holds the replacement mark of an object, laid
        // out as a small frame.
        QCOMPARE(opened->browser()->toPlainText(), "Before " + QString(QChar(0xfffc)) + " after\nthe link");
        QTextDocument* doc = opened->browser()->document();
        QVERIFY(doc->size().height() > 16);
        // What the document gets for the image is a picture of 16 by 16 and not the file's
        // contents; had it got none, the size would be 0 by 0.
        const QImage image = doc->resource(QTextDocument::ImageResource, QUrl(href)).value<QImage>();
        QCOMPARE(image.size(), QSize(16, 16));
        click_link(opened->browser(), href);
        const QString shown = opened->browser()->toPlainText();
        QVERIFY2(shown.startsWith("Cannot open " + path + ": " + why), qPrintable(shown));
        QTest::mouseClick(opened->button("backward"), Qt::LeftButton);
        QVERIFY(opened->browser()->toPlainText().startsWith("Before"));
    }

    // A style sheet that is not a file of text is not used; the page shows.
    void bad_style_sheet_is_ignored()
    {
        // /dev/zero has no end, so a window that read it to the end would never finish opening.
        QVERIFY(write_file(dir.path(), "styled.html",
                           "<html><head><link rel=\"stylesheet\" href=\"/dev/zero\"></head>"
                           "<body><p>Styled</p></body></html>"));
        auto opened = open("styled.html", dir.path());
        QCOMPARE(opened->browser()->toPlainText(), QString("Styled"));
    }

    // Typed text names a file, not an address: no part of it is a fragment,
    // a query or an escape.
    void typed_names_are_file_names_data()
    {
        // Read as an address, hash#1.html would be the file hash with a fragment, %41 an escape
        // for A, what follows the ? a query, and c: a scheme.
        QTest::addColumn<QString>("name");
        QTest::newRow("hash") << "hash#1.html";
        QTest::newRow("percent") << "pct%41.html";
        QTest::newRow("question mark") << "q?x=1.html";
        QTest::newRow("space") << "two words.html";
        QTest::newRow("colon") << "c:notes.html";
    }

    void typed_names_are_file_names()
    {
        QFETCH(QString, name);
        QVERIFY(write_file(dir.path(), name, "<p>The page " + name.toHtmlEscaped() + "</p>"));
        // Files of the names the typed text would stand for as an address.
        QVERIFY(write_file(dir.path(), "hash", "<p>wrong</p>"));
        // Each of these files holds other text, so the comparison below fails if the window opens
        // one of them instead.
        QVERIFY(write_file(dir.path(), "pctA.html", "<p>wrong</p>"));
        QVERIFY(write_file(dir.path(), "q", "<p>wrong</p>"));
        auto opened = open("index.html", dir.path());
        type_path(opened->path_box(), name);
        QCOMPARE(opened->browser()->toPlainText(), "The page " + name);
        QCOMPARE(opened->shown(), name);
    }

    void file_address_then_home()
    {
        auto opened = open("index.html", dir.path());
        // A file: address is taken too, here with a full path into the subfolder. Home must then
        // lead to the index in the search path, not to one beside b.html.
        type_path(opened->path_box(), QUrl::fromLocalFile(dir.filePath("sub/b.html")).toString());
        QVERIFY(opened->browser()->toPlainText().contains("Page B"));
        QTest::mouseClick(opened->button("home"), Qt::LeftButton);
        QCOMPARE(opened->shown(), QString("index.html"));
        QVERIFY(opened->browser()->toPlainText().startsWith("Index"));
        // Home from home is allowed and shows the page as before.
        opened->action("home")->trigger();
        QVERIFY(opened->browser()->toPlainText().startsWith("Index"));
    }

    void meta_object()
    {
        const QMetaObject& meta = VELK::Qt_help_window::staticMetaObject;
        QCOMPARE(meta.className(), "VELK::Qt_help_window");
        QCOMPARE(meta.superClass(), &QMainWindow::staticMetaObject);
        // In the order in which the slots are declared, since methods are numbered that way. A
        // parameter given as a const reference appears as plain QString in the normalized
        // signature.
        const struct {
            const char* signature;
            QMetaMethod::Access access;
        } expected[] = {
            {"print()", QMetaMethod::Public},
            {"setBackwardAvailable(bool)", QMetaMethod::Private},
            {"setForwardAvailable(bool)", QMetaMethod::Private},
            {"pathSelected(QString)", QMetaMethod::Private},
        };
        // methodOffset() leaves out what comes from the base classes. A signal or slot added to
        // the window needs a row above.
        QCOMPARE(meta.methodCount() - meta.methodOffset(), int(std::size(expected)));
        for (int i = 0; i < int(std::size(expected)); ++i) {
            const QMetaMethod method = meta.method(meta.methodOffset() + i);
            QCOMPARE(method.methodSignature(), QByteArray(expected[i].signature));
            QCOMPARE(method.methodType(), QMetaMethod::Slot);
            QCOMPARE(method.access(), expected[i].access);
        }
    }

    void empty_home_shows_nothing()
    {
        auto opened = open(QString(), dir.path());
        QCOMPARE(opened->window->objectName(), QString("help viewer"));
        // This is why Opened holds the window by QPointer.
        QVERIFY(opened->window->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(opened->browser()->document()->isEmpty());
        QVERIFY(opened->browser()->source().isEmpty());
        // The box starts with the home text as its one entry, even when that is empty.
        QCOMPARE(opened->path_box()->count(), 1);
        QCOMPARE(opened->path_box()->itemText(0), QString());
    }

    void missing_home_still_opens()
    {
        QTemporaryDir empty;
        auto opened = open("help/index.html", empty.path());
        QVERIFY(opened->window->isVisible());
        // The message gives the full path that was tried, while the box keeps the name as it was
        // handed over.
        QCOMPARE(opened->browser()->toPlainText(),
                 "Cannot open " + empty.filePath("help/index.html") + ": no such file");
        QCOMPARE(opened->path_box()->count(), 1);
        QCOMPARE(opened->path_box()->itemText(0), QString("help/index.html"));
    }

    void menus_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<int>("place"); // among the menu's actions, separators counted
        QTest::addColumn<QString>("text");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<bool>("icon");
        // Place 1 of the File menu is the separator, so Close is at 2. Home has no shortcut, which
        // is an empty key sequence.
        QTest::newRow("print") << "&File" << 0 << "&Print" << QKeySequence("Ctrl+P") << false;
        QTest::newRow("close") << "&File" << 2 << "&Close" << QKeySequence("Ctrl+Q") << false;
        QTest::newRow("backward") << "&Go" << 0 << "&Backward" << QKeySequence("Ctrl+Left") << true;
        QTest::newRow("forward") << "&Go" << 1 << "&Forward" << QKeySequence("Ctrl+Right") << true;
        QTest::newRow("home") << "&Go" << 2 << "&Home" << QKeySequence() << true;
    }

    void menus()
    {
        QFETCH(QString, menu);
        QFETCH(int, place);
        QFETCH(QString, text);
        QFETCH(QKeySequence, shortcut);
        QFETCH(bool, icon);
        auto opened = open("index.html", dir.path());
        const QList<QAction*> bar = opened->window->menuBar()->actions();
        QCOMPARE(bar.size(), 2);
        QCOMPARE(bar[0]->text(), QString("&File"));
        QCOMPARE(bar[1]->text(), QString("&Go"));
        QMenu* found = (menu == "&File" ? bar[0] : bar[1])->menu();
        QVERIFY(found);
        // Both menus have three entries, the separator counted, so each place in the rows is in
        // range.
        QCOMPARE(found->actions().size(), 3);
        if (menu == "&File")
            QVERIFY(found->actions()[1]->isSeparator());
        QAction* action = found->actions()[place];
        QCOMPARE(action->text(), text);
        QCOMPARE(action->shortcut(), shortcut);
        QCOMPARE(!action->icon().isNull(), icon);
    }

    void toolbar_layout()
    {
        auto opened = open("index.html", dir.path());
        const QList<QToolBar*> bars = opened->window->findChildren<QToolBar*>();
        QCOMPARE(bars.size(), 1);
        QToolBar* bar = bars[0];
        QCOMPARE(bar->windowTitle(), QString("Toolbar"));
        const QList<QAction*> items = bar->actions();
        // Three buttons, a separator and the path box, in this order; the indexes below count on
        // it.
        QCOMPARE(items.size(), 5);
        const char* const names[] = {"backward", "forward", "home"};
        const char* const tips[] = {"Backward", "Forward", "Home"};
        for (int i = 0; i < 3; ++i) {
            QToolButton* button = opened->button(names[i]);
            QVERIFY(button);
            QCOMPARE(bar->widgetForAction(items[i]), button);
            QCOMPARE(button->toolTip(), QString(tips[i]));
            QVERIFY(!button->icon().isNull());
        }
        QVERIFY(items[3]->isSeparator());
        QCOMPARE(bar->widgetForAction(items[4]), opened->path_box());
        QVERIFY(opened->path_box()->isEditable());
        QCOMPARE(opened->path_box()->count(), 1);
        QCOMPARE(opened->path_box()->itemText(0), QString("index.html"));
        // The path box takes up the free width, up to the toolbar's end.
        const QRect box = opened->path_box()->geometry();
        // Fewer than 24 pixels may be left to the right of the box, room for the style's own
        // margins.
        QVERIFY2(bar->width() - box.right() < 24,
                 qPrintable(QString("box ends at %1 of %2").arg(box.right()).arg(bar->width())));
        // More than half of the 400 pixels that open() gives the window.
        QVERIFY(box.width() > 200);
    }

    void history_follows_links()
    {
        auto opened = open("index.html", dir.path());
        QCOMPARE(opened->shown(), QString("index.html"));
        // Button and menu entry have to agree at each step; Home can be used at all times.
        auto check = [&](bool back, bool forth) {
            QCOMPARE(opened->button("backward")->isEnabled(), back);
            QCOMPARE(opened->action("backward")->isEnabled(), back);
            QCOMPARE(opened->button("forward")->isEnabled(), forth);
            QCOMPARE(opened->action("forward")->isEnabled(), forth);
            QVERIFY(opened->button("home")->isEnabled());
        };
        check(false, false);

        click_link(opened->browser(), "second.html");
        QCOMPARE(opened->shown(), QString("second.html"));
        check(true, false);

        QTest::mouseClick(opened->button("backward"), Qt::LeftButton);
        QCOMPARE(opened->shown(), QString("index.html"));
        check(false, true);

        // Back went by the button, forward goes by the menu's action, so both ways in are tried.
        opened->action("forward")->trigger();
        QCOMPARE(opened->shown(), QString("second.html"));
        check(true, false);

        QTest::mouseClick(opened->button("home"), Qt::LeftButton);
        QCOMPARE(opened->shown(), QString("index.html"));
        // Home is a new step in the history and not a way back to its start: there is something to
        // go back to and nothing ahead.
        check(true, false);
        // Links typed or followed do not change the path box.
        QCOMPARE(opened->path_box()->count(), 1);
    }

    void keyboard_steps_and_close()
    {
        auto opened = open("index.html", dir.path());
        // Qt gives shortcuts to the active window only, so the keys below need it to be active.
        opened->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(opened->window));
        click_link(opened->browser(), "second.html");
        QCOMPARE(opened->shown(), QString("second.html"));
        QTest::keyClick(opened->browser(), Qt::Key_Left, Qt::ControlModifier);
        QCOMPARE(opened->shown(), QString("index.html"));
        QTest::keyClick(opened->browser(), Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(opened->shown(), QString("second.html"));

        // Ctrl+Q closes this window only, and the window deletes itself.
        QWidget other;
        other.show();
        QTest::keyClick(opened->browser(), Qt::Key_Q, Qt::ControlModifier);
        // The deletion may wait for the event loop, hence the check that tries again. After it,
        // opened has no window, and its widgets may not be asked for.
        QTRY_VERIFY(opened->window.isNull());
        QVERIFY(other.isVisible());
    }

    void relative_link_from_a_subfolder()
    {
        // The working directory is not the search path here, so the browser
        // alone would look for b.html beside the search path, not beside a.html.
        QVERIFY(QDir::currentPath() != dir.path());
        auto opened = open("sub/a.html", dir.path());
        QVERIFY(opened->browser()->toPlainText().contains("Page A"));
        click_link(opened->browser(), "b.html");
        QVERIFY2(opened->browser()->toPlainText().contains("Page B"),
                 qPrintable(opened->browser()->source().toString()));
        QTest::mouseClick(opened->button("backward"), Qt::LeftButton);
        QVERIFY(opened->browser()->toPlainText().contains("Page A"));
    }

    void hover_shows_target_data()
    {
        QTest::addColumn<QString>("href");
        QTest::newRow("local link") << "second.html";
        // Hovering shows the target of a web link too, though it is not followed.
        QTest::newRow("web link") << "https://example.org/page.html";
    }

    void hover_shows_target()
    {
        QFETCH(QString, href);
        auto opened = open("index.html", dir.path());
        QTextBrowser* browser = opened->browser();
        const QPoint at = link_position(browser, href);
        QCOMPARE(browser->anchorAt(at), href);
        QTest::mouseMove(browser->viewport(), at);
        // Only the end is compared, so words may stand before the address. The move may reach the
        // window through the event loop, so the check waits for it.
        QTRY_VERIFY2(opened->window->statusBar()->currentMessage().endsWith(href),
                     qPrintable(opened->window->statusBar()->currentMessage()));
        // Off the link the read-out goes away.
        QTest::mouseMove(browser->viewport(),
                         QPoint(browser->viewport()->width() - 5, browser->viewport()->height() - 5));
        // Waits likewise; five pixels from the lower right corner there is no link.
        QTRY_COMPARE(opened->window->statusBar()->currentMessage(), QString());
    }

    void web_links_are_not_followed_data()
    {
        QTest::addColumn<QString>("href");
        QTest::newRow("https") << "https://example.org/page.html";
        QTest::newRow("http") << "http://example.org/";
        QTest::newRow("ftp") << "ftp://example.org/file.txt";
        QTest::newRow("mailto") << "mailto:someone@example.org";
    }

    void web_links_are_not_followed()
    {
        QFETCH(QString, href);
        auto opened = open("index.html", dir.path());
        QTextBrowser* browser = opened->browser();
        const QString before = browser->toPlainText();
        // Set up before the click so that it counts each change of page from here on; it serves
        // the path box below as well.
        QSignalSpy sources(browser, &QTextBrowser::sourceChanged);
        click_link(browser, href);
        QCOMPARE(sources.count(), 0);
        QCOMPARE(opened->shown(), QString("index.html"));
        QCOMPARE(browser->toPlainText(), before);
        // No step was added to the history either.
        QVERIFY(!opened->button("backward")->isEnabled());

        // Typed into the path box, a web address is not opened either.
        QLineEdit* edit = opened->path_box()->lineEdit();
        edit->setText(href);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(sources.count(), 0);
        // Unlike a refused file, a refused address leaves the page as it is; no message takes its
        // place in the browser.
        QCOMPARE(browser->toPlainText(), before);
        // The status bar says why.
        QCOMPARE(opened->window->statusBar()->currentMessage(),
                 "Cannot open " + href + ": only files on this computer are shown");
    }

    void path_box_opens_local_documents()
    {
        auto opened = open("index.html", dir.path());
        QLineEdit* edit = opened->path_box()->lineEdit();
        edit->setText("second.html");
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(opened->shown(), QString("second.html"));
        QVERIFY(opened->button("backward")->isEnabled());
        // The home text and the name just typed. Typing adds an entry, whereas a followed link
        // does not.
        QCOMPARE(opened->path_box()->count(), 2);
        QVERIFY(opened->path_box()->findText("second.html") >= 0);

        // A typed name may lead into a subfolder of the search path.
        edit->setText("sub/b.html");
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(opened->browser()->toPlainText().contains("Page B"));
    }
};

VELK_TEST(Help_window_test)
#include "test_help_window.moc"
