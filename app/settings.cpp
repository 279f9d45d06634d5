#include "app/settings.h"

#include <QAction>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>

const char* const first_window_geometry_key = "first_window/geometry";
const char* const fit_alpha_key = "fit/alpha";
const char* const column_choices_key = "import/column_choices";

namespace {

// Far above what the program writes (a few hundred bytes); anything larger
// is not a settings file of ours and is not read.
constexpr qint64 max_settings_size = 256 * 1024;

const char* const last_folder_key = "file_dialogs/last_folder";

// One look at the settings file. Reading gives nothing unless the file was
// sound; writing replaces a broken file by a clean one, and never touches a
// path that is not a regular file.
class Settings_file {
public:
    Settings_file()
    {
        const QString path = settings_file_path();
        const QFileInfo info(path);
        if (info.exists() && (!info.isFile() || info.size() > max_settings_size)) {
            writable = info.isFile(); // an oversized file is replaced on the next change
            return;
        }
        writable = true;
        if (info.exists() && !looks_like_settings(path))
            return;
        settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
        sound = settings->status() == QSettings::NoError;
    }

    ~Settings_file()
    {
        if (settings)
            settings->sync();
    }

    QVariant value(const char* key) const { return sound ? settings->value(QLatin1String(key)) : QVariant(); }

    // The settings are written in printable ASCII, everything else escaped;
    // the parser takes almost any bytes, so text that is not of that kind is
    // refused here instead of being read as some keys and values.
    static bool looks_like_settings(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = f.read(max_settings_size + 1);
        if (text.size() > max_settings_size)
            return false;
        return std::all_of(text.begin(), text.end(),
                           [](char c) { return (c >= 0x20 && c < 0x7f) || c == '\n' || c == '\r' || c == '\t'; });
    }

    void set_value(const char* key, const QVariant& v)
    {
        if (!writable)
            return;
        if (!sound)
            reopen_clean();
        settings->setValue(QLatin1String(key), v);
    }

    void clear()
    {
        if (writable)
            reopen_clean();
    }

private:
    // Starts the file afresh: what a broken file held is dropped.
    void reopen_clean()
    {
        settings.reset();
        QFile::remove(settings_file_path());
        settings = std::make_unique<QSettings>(settings_file_path(), QSettings::IniFormat);
        settings->clear();
        sound = true;
    }

    std::unique_ptr<QSettings> settings;
    bool sound = false;
    bool writable = false;
};

// A setting kept as the text "true" or "false"; anything else is absent.
bool read_bool(const QVariant& v, bool* ok)
{
    const QString s = v.typeId() == QMetaType::QString ? v.toString() : QString();
    *ok = s == QLatin1String("true") || s == QLatin1String("false");
    return s == QLatin1String("true");
}

} // namespace

QString settings_file_path()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QString org = QCoreApplication::organizationName();
    const QString app = QCoreApplication::applicationName();
    if (org.isEmpty())
        org = app;
    return base + QLatin1Char('/') + org + QLatin1Char('/') + app + QLatin1String(".conf");
}

QString last_folder()
{
    const QVariant v = Settings_file().value(last_folder_key);
    if (v.typeId() == QMetaType::QString) {
        const QFileInfo info(v.toString());
        if (info.isAbsolute() && info.isDir())
            return info.absoluteFilePath();
    }
    return QDir::homePath();
}

void remember_folder(const QString& path)
{
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    Settings_file().set_value(last_folder_key, QDir::cleanPath(folder));
}

void persist_checkable(QAction* action, const QString& key)
{
    const QByteArray k = key.toUtf8();
    bool ok = false;
    const bool on = read_bool(Settings_file().value(k.constData()), &ok);
    if (ok)
        action->setChecked(on);
    QObject::connect(action, &QAction::toggled, action, [k](bool checked) {
        Settings_file().set_value(k.constData(), checked ? QStringLiteral("true") : QStringLiteral("false"));
    });
}

namespace {

// A rectangle of the toolkit's saved geometry: its corners as stored, its
// sizes worked out without overflow (a file may hold any numbers).
struct Kept_rect {
    qint32 x1 = 0, y1 = 0, x2 = -1, y2 = -1;
    qint64 width() const { return qint64(x2) - x1 + 1; }
    qint64 height() const { return qint64(y2) - y1 + 1; }
};

// What QWidget::saveGeometry writes (format versions 1 to 3).
struct Kept_geometry {
    quint16 major = 0, minor = 0;
    Kept_rect frame, normal;
    qint32 screen = 0;
    quint8 maximized = 0, full_screen = 0;
    qint32 screen_width = 0; // from version 2 on
    Kept_rect geometry;      // from version 3 on
};

constexpr quint32 geometry_magic = 0x1D9D0CB;

QDataStream& operator>>(QDataStream& in, Kept_rect& r) { return in >> r.x1 >> r.y1 >> r.x2 >> r.y2; }
QDataStream& operator<<(QDataStream& out, const Kept_rect& r) { return out << r.x1 << r.y1 << r.x2 << r.y2; }

std::optional<Kept_geometry> read_geometry(const QByteArray& bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    Kept_geometry g;
    in >> magic >> g.major >> g.minor;
    if (magic != geometry_magic || g.major < 1 || g.major > 3)
        return std::nullopt;
    in >> g.frame >> g.normal >> g.screen >> g.maximized >> g.full_screen;
    if (g.major >= 2)
        in >> g.screen_width;
    if (g.major >= 3)
        in >> g.geometry;
    else
        g.geometry = g.normal;
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    return g;
}

QByteArray write_geometry(const Kept_geometry& g)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_4_0);
    out << geometry_magic << g.major << g.minor << g.frame << g.normal << g.screen << g.maximized << g.full_screen;
    if (g.major >= 2)
        out << g.screen_width;
    if (g.major >= 3)
        out << g.geometry;
    return bytes;
}

// Whether a kept frame is on a screen: its title bar (the strip above the
// window's own area, at least a few pixels of its top) lies across a
// screen's free area for a good stretch, and the frame is no larger than
// that area. Anything else would start where the window cannot be reached.
bool on_a_screen(const Kept_geometry& g, QSize least)
{
    const auto fits = [least](const Kept_rect& r, const QRect& area) {
        return r.width() >= least.width() && r.height() >= least.height() && r.width() <= area.width()
               && r.height() <= area.height();
    };
    const qint64 title =
        std::clamp<qint64>(qint64(g.geometry.y1) - g.frame.y1, 8, std::max<qint64>(g.frame.height(), 1));
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        if (!fits(g.frame, area) || !fits(g.normal, area) || !fits(g.geometry, area))
            continue;
        const qint64 left = std::max<qint64>(g.frame.x1, area.left());
        const qint64 right = std::min<qint64>(g.frame.x2, area.right());
        const qint64 top = g.frame.y1;
        const bool title_within = top >= area.top() && top + title - 1 <= area.bottom();
        if (title_within && right - left + 1 >= std::min<qint64>(g.frame.width(), 64))
            return true;
    }
    return false;
}

// How much wider than without its docks a main window is: a dock beside
// the canvas widened the window when it opened (the canvas keeps its
// size), and docks start closed.
int docks_share(const QWidget& window)
{
    const auto* main = qobject_cast<const QMainWindow*>(&window);
    if (!main || !main->centralWidget() || main->isMaximized() || main->isFullScreen())
        return 0;
    const QRect central = main->centralWidget()->geometry();
    int left = 0, right = 0;
    for (const QDockWidget* dock : main->findChildren<QDockWidget*>()) {
        if (dock->isHidden() || dock->isFloating())
            continue;
        const QRect d = dock->geometry();
        if (main->dockWidgetArea(const_cast<QDockWidget*>(dock)) == Qt::RightDockWidgetArea)
            right = std::max(right, d.right() - central.right());
        else if (main->dockWidgetArea(const_cast<QDockWidget*>(dock)) == Qt::LeftDockWidgetArea)
            left = std::max(left, central.left() - d.left());
    }
    return std::max(left, 0) + std::max(right, 0);
}

} // namespace

void restore_window_geometry(QWidget& window, const QString& key)
{
    const QVariant v = Settings_file().value(key.toUtf8().constData());
    if (v.typeId() != QMetaType::QByteArray)
        return;
    // Read here first: the toolkit reads a cut-off rest as zeros, and takes
    // sizes and places that no screen shows. Anything of that kind leaves
    // the window untouched, placed as on the first run.
    const std::optional<Kept_geometry> kept = read_geometry(v.toByteArray());
    if (!kept || !on_a_screen(*kept, window.minimumSizeHint().expandedTo(QSize(64, 64))))
        return;
    window.restoreGeometry(v.toByteArray());
}

void save_window_geometry(const QWidget& window, const QString& key)
{
    QByteArray bytes = window.saveGeometry();
    // Kept as without the docks, which start closed: otherwise each run
    // with a dock open would start the next one wider by its width.
    const int share = docks_share(window);
    if (share > 0) {
        if (std::optional<Kept_geometry> g = read_geometry(bytes)) {
            for (Kept_rect* r : {&g->frame, &g->normal, &g->geometry})
                r->x2 -= share;
            bytes = write_geometry(*g);
        }
    }
    Settings_file().set_value(key.toUtf8().constData(), bytes);
}

namespace {

// One of the levels offered, or none.
std::optional<double> offered_alpha(double alpha)
{
    for (double a : fit_alphas)
        if (alpha == a)
            return a;
    return std::nullopt;
}

} // namespace

double kept_fit_alpha()
{
    // Only the text of an offered level: "0.05" is read, 0.05 as a number
    // of another kind, "5 %", "0,05" or "0.050000001" are not.
    const QVariant v = Settings_file().value(fit_alpha_key);
    if (v.typeId() != QMetaType::QString)
        return default_fit_alpha;
    bool ok = false;
    const QString text = v.toString();
    const double alpha = QLocale::c().toDouble(text, &ok);
    if (!ok || text != QString::number(alpha))
        return default_fit_alpha;
    return offered_alpha(alpha).value_or(default_fit_alpha);
}

void keep_fit_alpha(double alpha)
{
    if (const std::optional<double> a = offered_alpha(alpha))
        Settings_file().set_value(fit_alpha_key, QString::number(*a));
}

void reset_settings() { Settings_file().clear(); }

QString kept_text(const char* key)
{
    const QVariant v = Settings_file().value(key);
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

void keep_text(const char* key, const QString& text) { Settings_file().set_value(key, text); }

namespace {

// A header is kept percent-encoded: the settings file holds printable ASCII
// only, and a header may hold any text.
constexpr qsizetype max_kept_header = 4096;

// The fields of a choice, named as the kept text names them.
struct Choice_field {
    const char* name;
    long long low, high;
};
constexpr Choice_field choice_fields[] = {
    {"x", 0, 1 << 20},        {"y", 0, 1 << 20},     {"weight", 0, 1 << 20}, {"sx", 0, 1 << 20}, {"sy", 0, 1 << 20},
    {"excluded", 0, 1 << 20}, {"delimiter", 0, 127}, {"decimal", -1, 1},     {"header", -1, 1},  {"skip", 0, 1},
};

VELK::Column_choice* column_of(VELK::Point_file_options& o, std::size_t i)
{
    VELK::Column_choice* columns[] = {&o.x, &o.y, &o.weight, &o.sx, &o.sy, &o.excluded};
    return i < std::size(columns) ? columns[i] : nullptr;
}

QString choice_text(const std::string& header, const VELK::Point_file_options& options)
{
    VELK::Point_file_options o = options;
    long long values[std::size(choice_fields)] = {};
    for (std::size_t i = 0; i < 6; ++i)
        values[i] = (long long)(column_of(o, i)->number);
    values[6] = (unsigned char)(o.delimiter);
    values[7] = o.decimal_comma;
    values[8] = o.header;
    values[9] = o.skip_bad_rows ? 1 : 0;
    QString text = QString::fromLatin1(QByteArray::fromStdString(header).toPercentEncoding());
    for (std::size_t i = 0; i < std::size(choice_fields); ++i)
        text += QStringLiteral(" %1=%2").arg(QLatin1String(choice_fields[i].name)).arg(values[i]);
    return text;
}

// The choice a kept text gives, for the header it names; nothing unless
// every field is there, in its order and range.
std::optional<VELK::Point_file_options> read_choice(const QString& text, std::string& header)
{
    const QStringList parts = text.split(QLatin1Char(' '));
    if (parts.size() != qsizetype(std::size(choice_fields)) + 1 || parts[0].size() > 3 * max_kept_header)
        return std::nullopt;
    header = QByteArray::fromPercentEncoding(parts[0].toLatin1()).toStdString();
    VELK::Point_file_options o;
    for (std::size_t i = 0; i < std::size(choice_fields); ++i) {
        const QByteArray field = parts[qsizetype(i) + 1].toLatin1();
        const QByteArray name = QByteArray(choice_fields[i].name) + '=';
        if (!field.startsWith(name))
            return std::nullopt;
        long long v = 0;
        const char* b = field.constData() + name.size();
        const char* e = field.constData() + field.size();
        const auto [end, ec] = std::from_chars(b, e, v);
        if (ec != std::errc() || end != e || b == e || v < choice_fields[i].low || v > choice_fields[i].high)
            return std::nullopt;
        if (i < 6)
            column_of(o, i)->number = std::size_t(v);
        else if (i == 6)
            o.delimiter = char(v);
        else if (i == 7)
            o.decimal_comma = int(v);
        else if (i == 8)
            o.header = int(v);
        else
            o.skip_bad_rows = v == 1;
    }
    // Only the delimiters the reader knows, and both x and y.
    if ((o.delimiter != 0 && o.delimiter != ',' && o.delimiter != ';' && o.delimiter != '\t' && o.delimiter != ' ')
        || o.x.number == 0 || o.y.number == 0)
        return std::nullopt;
    return o;
}

QStringList kept_choices()
{
    const QVariant v = Settings_file().value(column_choices_key);
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList();
    if (v.typeId() == QMetaType::QString) // a list of one is kept as its text
        return {v.toString()};
    return {};
}

} // namespace

std::optional<VELK::Point_file_options> remembered_columns(const std::string& header)
{
    for (const QString& text : kept_choices()) {
        std::string kept;
        const std::optional<VELK::Point_file_options> o = read_choice(text, kept);
        if (o && kept == header)
            return o;
    }
    return std::nullopt;
}

void remember_columns(const std::string& header, const VELK::Point_file_options& options)
{
    if (qsizetype(header.size()) > max_kept_header)
        return;
    QStringList choices{choice_text(header, options)};
    for (const QString& text : kept_choices()) {
        std::string kept;
        if (choices.size() < max_remembered_headers && read_choice(text, kept) && kept != header)
            choices << text;
    }
    Settings_file().set_value(column_choices_key, choices);
}
