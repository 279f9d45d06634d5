#include "help_viewer/help_browser.h"

#include "help_viewer/help_file.h"
#include "help_viewer/help_page_check.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTextDocument>
#include <QUrl>

namespace VELK {

namespace {

// Schemes that make a typed text an address rather than a file name. Any
// text with "://" after a scheme is an address too.
const char* const known_schemes[] = {"file", "http", "https", "ftp", "mailto", "qrc", "data", "about", "javascript"};

bool is_address(const QString& typed)
{
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const QRegularExpressionMatch match = scheme.match(typed);
    if (!match.hasMatch())
        return false;
    if (typed.mid(match.capturedLength(), 2) == QLatin1String("//"))
        return true;
    const QString name = match.captured(1).toLower();
    for (const char* known : known_schemes)
        if (name == QLatin1String(known))
            return true;
    return false;
}

bool exists(const QString& path) { return QFileInfo::exists(path); }

// Shown where an image cannot be: a small grey frame. It must not be a null
// image, on which the toolkit would open the named file itself, unchecked.
QImage placeholder_image()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(QColor(0xe0, 0xe0, 0xe0));
    const QRgb frame = qRgb(0x80, 0x80, 0x80);
    for (int i = 0; i < 16; ++i) {
        image.setPixel(i, 0, frame);
        image.setPixel(i, 15, frame);
        image.setPixel(0, i, frame);
        image.setPixel(15, i, frame);
    }
    return image;
}

} // namespace

Help_browser::Help_browser(QWidget* parent) : QTextBrowser(parent) {}

QString Help_browser::refusal(const QString& file, const QString& why)
{
    return QStringLiteral("<html><body><p>%1</p></body></html>")
        .arg(tr("Cannot open %1: %2").arg(file, why).toHtmlEscaped());
}

QUrl Help_browser::typed_url(const QString& typed) const
{
    if (typed.isEmpty())
        return {};
    if (is_address(typed)) {
        const QUrl url(typed);
        if (url.isLocalFile() || url.scheme() == QLatin1String("qrc"))
            return url;
        return {};
    }
    if (QDir::isAbsolutePath(typed))
        return QUrl::fromLocalFile(typed);
    QStringList places = searchPaths();
    const QUrl current = source();
    if (current.isLocalFile())
        places.append(QFileInfo(current.toLocalFile()).absolutePath());
    if (places.isEmpty())
        places.append(QDir::currentPath());
    for (const QString& place : places) {
        const QString candidate = QDir::cleanPath(QDir(place).absoluteFilePath(typed));
        if (exists(candidate))
            return QUrl::fromLocalFile(candidate);
    }
    return QUrl::fromLocalFile(QDir::cleanPath(QDir(places.first()).absoluteFilePath(typed)));
}

QString Help_browser::local_file(const QUrl& name) const
{
    if (name.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + name.path();
    if (name.isLocalFile())
        return name.toLocalFile();
    if (!name.scheme().isEmpty())
        return {};
    const QString path = name.path();
    if (path.isEmpty() || QDir::isAbsolutePath(path))
        return path;
    QStringList places;
    const QUrl current = source();
    if (current.isLocalFile())
        places.append(QFileInfo(current.toLocalFile()).absolutePath());
    places.append(searchPaths());
    for (const QString& place : places) {
        const QString candidate = QDir::cleanPath(QDir(place).absoluteFilePath(path));
        if (exists(candidate))
            return candidate;
    }
    return places.isEmpty() ? path : QDir::cleanPath(QDir(places.first()).absoluteFilePath(path));
}

QVariant Help_browser::loadResource(int type, const QUrl& name)
{
    // Every answer is a value, never an empty QVariant: on an empty one the
    // document would read the file itself, unchecked.
    const QString file = local_file(name);
    switch (type) {
    case QTextDocument::ImageResource: {
        static const QImage placeholder = placeholder_image();
        if (file.isEmpty())
            return placeholder;
        const Help_image image = read_help_image(file);
        return image.ok() ? image.image : placeholder;
    }
    case QTextDocument::StyleSheetResource: {
        const Help_file read = read_help_file(file);
        const Help_text sheet = read.ok() ? decode_help_text(read.data) : Help_text();
        // White space set from outside the page would keep lines whole that
        // the page check took to be broken at spaces.
        if (!sheet.ok() || sheet.text.contains(QLatin1String("white-space"), Qt::CaseInsensitive))
            return QString();
        return sheet.text;
    }
    case QTextDocument::HtmlResource:
    case QTextDocument::MarkdownResource:
    case QTextDocument::UnknownResource: {
        const QString shown = file.isEmpty() ? name.toString() : file;
        if (file.isEmpty())
            return refusal(shown, tr("only files on this computer are shown"));
        const Help_file read = read_help_file(file);
        if (!read.ok())
            return refusal(shown, read.error);
        const Help_text page = decode_help_text(read.data);
        if (!page.ok())
            return refusal(shown, page.error);
        const Help_page_fault fault = check_help_page(page.text);
        if (!fault.empty())
            return refusal(shown, tr("%1 (line %2, column %3)").arg(fault.what).arg(fault.line).arg(fault.column));
        // Read once more by the toolkit, without a layout, for what its
        // reading of broken markup makes of the page.
        QTextDocument probe;
        probe.setHtml(page.text);
        const Help_page_fault read_as = check_help_layout(probe);
        if (!read_as.empty())
            return refusal(shown, read_as.what);
        return page.text;
    }
    default:
        return QByteArray();
    }
}

void Help_browser::doSetSource(const QUrl& name, QTextDocument::ResourceType)
{
    QTextBrowser::doSetSource(name, QTextDocument::HtmlResource);
}

} // namespace VELK
