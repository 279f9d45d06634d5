#include "help_viewer/qt_help_window.h"

#include "canvas/print_setup.h"
#include "help_viewer/help_browser.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace VELK {

namespace {

// Light falls from the top left: white on the upper edges, grey on the lower.
// clang-format off
const char* const backward_xpm[] = {
    "16 16 5 1",
    ". c None",
    "# c #000000",
    "a c #ffffff",
    "b c #808080",
    "c c #c0c0c0",
    "................",
    ".......#........",
    "......##........",
    ".....#a#........",
    "....#ab#........",
    "...#acca#######.",
    "..#accccaaaaaa#.",
    ".#accccccccccb#.",
    ".#accccccccccb#.",
    "..#accccbbbbbb#.",
    "...#accb#######.",
    "....#ab#........",
    ".....#a#........",
    "......##........",
    ".......#........",
    "................"
};
const char* const forward_xpm[] = {
    "16 16 5 1",
    ". c None",
    "# c #000000",
    "a c #ffffff",
    "b c #808080",
    "c c #c0c0c0",
    "................",
    "........#.......",
    "........##......",
    "........#a#.....",
    "........#aa#....",
    ".#######acca#...",
    ".#aaaaaacccca#..",
    ".#acccccccccca#.",
    ".#accccccccccb#.",
    ".#abbbbbccccb#..",
    ".#######accb#...",
    "........#ab#....",
    "........#a#.....",
    "........##......",
    "........#.......",
    "................"
};
const char* const home_xpm[] = {
    "16 16 4 1",
    ". c None",
    "# c #000000",
    "a c #ffffff",
    "c c #c0c0c0",
    "................",
    ".......##..##...",
    "......#cc#.##...",
    ".....#cccc###...",
    "....#cccccc##...",
    "...#cccccccc#...",
    "..#cccccccccc#..",
    ".#cccccccccccc#.",
    "################",
    "..#aaaaaaaaaa#..",
    "..#a###aa###a#..",
    "..#a#c#aa#c#a#..",
    "..#a###aa#c#a#..",
    "..#aaaaaa#c#a#..",
    "..############..",
    "................"
};
// clang-format on

// The browser's history steps, each a Go menu entry and a toolbar button.
struct Go_entry {
    const char* menu_text;
    const char* button_label;
    const char* const* icon;
    QKeyCombination shortcut; // none when its key is Qt::Key_unknown
    void (QTextBrowser::*step)();
    const char* name;
};

const Go_entry go_entries[] = {
    {QT_TRANSLATE_NOOP("VELK::Qt_help_window", "&Backward"), QT_TRANSLATE_NOOP("VELK::Qt_help_window", "Backward"),
     backward_xpm, Qt::CTRL | Qt::Key_Left, &QTextBrowser::backward, "backward"},
    {QT_TRANSLATE_NOOP("VELK::Qt_help_window", "&Forward"), QT_TRANSLATE_NOOP("VELK::Qt_help_window", "Forward"),
     forward_xpm, Qt::CTRL | Qt::Key_Right, &QTextBrowser::forward, "forward"},
    {QT_TRANSLATE_NOOP("VELK::Qt_help_window", "&Home"), QT_TRANSLATE_NOOP("VELK::Qt_help_window", "Home"), home_xpm,
     QKeyCombination(), &QTextBrowser::home, "home"},
};

// Only documents on this machine are shown. A link to a web address (or to
// any other scheme) is not followed: nothing is fetched and the page stays.
bool is_local(const QUrl& url)
{
    const QString scheme = url.scheme();
    return scheme.isEmpty() || scheme == QLatin1String("file") || scheme == QLatin1String("qrc");
}

// Printed links are blue and underlined, whatever the screen's palette says.
void mark_links(QTextDocument& doc)
{
    std::vector<std::pair<int, int>> links; // position, length
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.isAnchor() && !format.anchorHref().isEmpty())
                links.emplace_back(fragment.position(), fragment.length());
        }
    QTextCharFormat link;
    link.setForeground(Qt::blue);
    link.setFontUnderline(true);
    QTextCursor cursor(&doc);
    for (const auto& [position, length] : links) {
        cursor.setPosition(position);
        cursor.setPosition(position + length, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(link);
    }
}

} // namespace

Qt_help_window::Qt_help_window(const QString& home, const QString& path, QWidget* parent, const char* name)
    : QMainWindow(parent)
{
    setObjectName(QString::fromLatin1(name));
    setAttribute(Qt::WA_DeleteOnClose);

    // Pages, style sheets and images are all read through the browser's
    // checked path; anything it refuses shows as a one-line message.
    auto* help_browser = new Help_browser(this);
    browser = help_browser;
    browser->setObjectName("browser");
    browser->setAccessibleName(tr("Help page"));
    browser->setSearchPaths({path});
    // Links are followed here, not by the browser, so that web addresses
    // can be refused; local links still go through setSource and its history.
    browser->setOpenLinks(false);
    connect(browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { follow_link(url); });
    setCentralWidget(browser);

    // Home is named as a typed path is, so that Home finds it again from
    // any page.
    if (!home.isEmpty())
        browser->setSource(help_browser->typed_url(home));

    // The status bar is made now, not on the first hover, so that the page
    // does not shrink under the pointer.
    QStatusBar* status = statusBar();
    connect(browser, qOverload<const QUrl&>(&QTextBrowser::highlighted), status,
            [status](const QUrl& url) { status->showMessage(url.toString()); });

    build_menus();
    build_toolbar(home);
}

void Qt_help_window::build_menus()
{
    auto* file_menu = new QMenu(tr("&File"), this);
    file_menu->setObjectName("file menu");
    QAction* print_action = file_menu->addAction(tr("&Print"), this, &Qt_help_window::print);
    print_action->setObjectName("print action");
    print_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    file_menu->addSeparator();
    QAction* close_action = file_menu->addAction(tr("&Close"), this, &QWidget::close);
    close_action->setObjectName("close action");
    // Ctrl+Q closes this window only; the program goes on.
    close_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    auto* go_menu = new QMenu(tr("&Go"), this);
    go_menu->setObjectName("go menu");
    for (const Go_entry& entry : go_entries) {
        QAction* action = go_menu->addAction(QIcon(QPixmap(entry.icon)), tr(entry.menu_text), browser, entry.step);
        action->setObjectName(QString::fromLatin1(entry.name) + " action");
        if (entry.shortcut.key() != Qt::Key_unknown)
            action->setShortcut(QKeySequence(entry.shortcut));
        if (entry.step == &QTextBrowser::backward)
            backward_action = action;
        else if (entry.step == &QTextBrowser::forward)
            forward_action = action;
    }

    menuBar()->addMenu(file_menu);
    menuBar()->addMenu(go_menu);
}

void Qt_help_window::build_toolbar(const QString& home)
{
    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName("toolbar");
    toolbar->setWindowTitle(tr("Toolbar"));
    addToolBar(Qt::TopToolBarArea, toolbar);
    // The button for the buttons the toolbar has no room for; the toolkit
    // gives it no name for assistive technology.
    if (auto* more = toolbar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(tr("More Buttons"));

    for (const Go_entry& entry : go_entries) {
        auto* button = new QToolButton(toolbar);
        button->setObjectName(QString::fromLatin1(entry.name) + " button");
        button->setIcon(QIcon(QPixmap(entry.icon)));
        button->setText(tr(entry.button_label));
        button->setToolTip(tr(entry.button_label));
        connect(button, &QToolButton::clicked, browser, entry.step);
        toolbar->addWidget(button);
        // Backward and Forward follow the history and start disabled; Home
        // is always there.
        if (entry.step == &QTextBrowser::backward) {
            connect(browser, &QTextBrowser::backwardAvailable, button, &QWidget::setEnabled);
            connect(browser, &QTextBrowser::backwardAvailable, this, &Qt_help_window::setBackwardAvailable);
            button->setEnabled(false);
            setBackwardAvailable(false);
        } else if (entry.step == &QTextBrowser::forward) {
            connect(browser, &QTextBrowser::forwardAvailable, button, &QWidget::setEnabled);
            connect(browser, &QTextBrowser::forwardAvailable, this, &Qt_help_window::setForwardAvailable);
            button->setEnabled(false);
            setForwardAvailable(false);
        }
    }

    toolbar->addSeparator();

    path_combo = new QComboBox(toolbar);
    path_combo->setObjectName("path box");
    path_combo->setEditable(true);
    // Takes up the toolbar's free width.
    path_combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(path_combo, &QComboBox::textActivated, this, &Qt_help_window::pathSelected);
    toolbar->addWidget(path_combo);
    path_combo->insertItem(0, home);
    path_combo->setAccessibleName(tr("Page"));
    path_combo->lineEdit()->setAccessibleName(tr("Page"));
}

void Qt_help_window::setBackwardAvailable(bool b) { backward_action->setEnabled(b); }

void Qt_help_window::setForwardAvailable(bool b) { forward_action->setEnabled(b); }

void Qt_help_window::pathSelected(const QString& path)
{
    // The box names files on this machine: "a#b.html" is the file of that
    // name, not a.html at the anchor b.html. Only a text that is plainly an
    // address is read as one, and only file addresses are opened.
    if (path.isEmpty())
        return;
    const QUrl url = static_cast<Help_browser*>(browser)->typed_url(path);
    if (url.isEmpty()) {
        statusBar()->showMessage(tr("Cannot open %1: only files on this computer are shown").arg(path));
        return;
    }
    browser->setSource(url);
}

void Qt_help_window::follow_link(const QUrl& url)
{
    if (!is_local(url))
        return;
    // The browser resolves a relative link through the working directory and
    // leaves it as written when the current document is not found there (the
    // search path is elsewhere); resolve it against the current document, so
    // that a page in a subfolder finds its neighbours on the search path.
    QUrl target = url;
    if (target.isRelative() && !browser->source().isEmpty())
        target = browser->source().resolved(target);
    browser->setSource(target);
}

void Qt_help_window::print()
{
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setFullPage(true);
    if (!run_print_setup(printer, this))
        return;

    const QString failure = print_checked(printer, [&](QPainter& painter) {
        // One inch of margin on every side.
        const int mx = 72 * printer.logicalDpiX() / 72;
        const int my = 72 * printer.logicalDpiY() / 72;
        const QRect body(mx, my, printer.width() - 2 * mx, printer.height() - 2 * my);

        // The clone keeps the browser as its parent, so images and other
        // resources are found the way the browser finds them.
        std::unique_ptr<QTextDocument> doc(browser->document()->clone(browser));
        doc->setDefaultFont(QFont());
        mark_links(*doc);
        doc->documentLayout()->setPaintDevice(&printer);
        // A page size makes the layout move lines that would cross a page
        // boundary onto the next page.
        doc->setPageSize(QSizeF(body.size()));

        const qreal height = doc->size().height();
        const int pages = body.height() > 0 ? std::max(1, int(std::ceil(height / body.height()))) : 1;

        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = palette();
        for (int page = 1;; ++page) {
            const int top = (page - 1) * body.height(); // of this page, in the document
            painter.save();
            painter.setClipRect(body);
            painter.translate(body.left(), body.top() - top);
            context.clip = QRectF(0, top, body.width(), body.height());
            doc->documentLayout()->draw(&painter, context);
            painter.restore();

            // The number is right-aligned with the body, its top 5 pixels below it.
            const QString number = QString::number(page);
            const QFontMetrics metrics = painter.fontMetrics();
            painter.drawText(body.left() + body.width() - metrics.horizontalAdvance(number),
                             body.top() + body.height() + metrics.ascent() + 5, number);

            if (page >= pages)
                break;
            printer.newPage();
        }
    });
    if (!failure.isEmpty())
        report_print_failure(this, failure);
}

} // namespace VELK
