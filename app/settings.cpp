#include "app/settings.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QWidget>

#include <algorithm>
#include <memory>

const char* const first_window_geometry_key = "first_window/geometry";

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
            writable = info.isFile();   // an oversized file is replaced on the next change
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
        return std::all_of(text.begin(), text.end(), [](char c) {
            return (c >= 0x20 && c < 0x7f) || c == '\n' || c == '\r' || c == '\t';
        });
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

void restore_window_geometry(QWidget& window, const QString& key)
{
    const QVariant v = Settings_file().value(key.toUtf8().constData());
    if (v.typeId() != QMetaType::QByteArray)
        return;
    // restoreGeometry checks the data's header but reads a cut-off rest as
    // zeros, so what it made of the data is checked too: a window smaller
    // than it can be drawn or larger than any screen is put back.
    const QRect before = window.geometry();
    const Qt::WindowStates states = window.windowState();
    if (!window.restoreGeometry(v.toByteArray()))
        return;
    const QSize least = window.minimumSizeHint().expandedTo(QSize(64, 64));
    const QSize size = window.size();
    constexpr int most = 1 << 14;
    if (size.width() < least.width() || size.height() < least.height() || size.width() > most ||
        size.height() > most) {
        window.setWindowState(states);
        window.setGeometry(before);
    }
}

void save_window_geometry(const QWidget& window, const QString& key)
{
    Settings_file().set_value(key.toUtf8().constData(), window.saveGeometry());
}

void reset_settings() { Settings_file().clear(); }
