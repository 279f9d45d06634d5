// The settings kept between runs: what is kept comes back, and a settings
// file that is broken, huge or no file at all costs the defaults, never a
// crash or a hang, and is never read as something it is not.
#include "app/fit_panel.h"
#include "app/settings.h"

#include "app_fixture.h"

#include "velk_test.h"

#include <QAction>
#include <QCoreApplication>
#include <QDataStream>
#include <QGuiApplication>
#include <QScreen>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <sys/stat.h>

namespace {

// The first three leave a regular file with bad content at the settings path; the last two put
// something there that is no regular file. broken_settings_cost_the_defaults() relies on that
// split: a bad file may be written over, the other two must stay as they are.
enum class Spoil { random_bytes, oversized, wrong_kinds, folder, fifo };

// A window's geometry as the toolkit keeps it (format version 3), written
// from corners that may be anywhere: a frame, and the window's own area
// (the frame less the title bar and borders).
QByteArray kept_geometry(qint64 x, qint64 y, qint64 w, qint64 h, int title = 0)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Pins the encoding, so the bytes don't depend on the Qt version the test is built with.
    out.setVersion(QDataStream::Qt_4_0);
    // The corners arrive as 64-bit sums and are narrowed only here. The farthest one used,
    // 2000000000 + 400 - 1 = 2000000399, still fits 32 bits, so no far-off place wraps round to a
    // near one.
    const auto rect = [&out](qint64 x1, qint64 y1, qint64 x2, qint64 y2) {
        out << qint32(x1) << qint32(y1) << qint32(x2) << qint32(y2);
    };
    out << quint32(0x1D9D0CB) << quint16(3) << quint16(0);
    // The second corner is the last pixel inside, as in QRect: x 100 and w 400 give 499. A
    // negative size puts it before the first: x 100 and w -300 give -201.
    rect(x, y, x + w - 1, y + h - 1);         // the frame
    // Frame and own area share the bottom edge, so a title of 24 in a height of 300 leaves an area
    // 276 high. With title 0 the two rectangles are the same.
    rect(x, y + title, x + w - 1, y + h - 1); // the normal geometry
    // Screen 0, neither maximized nor full screen, then the width of the screen it was saved on.
    // The current width is used because the toolkit turns down geometry from a screen of a very
    // different width.
    out << qint32(0) << quint8(0) << quint8(0) << qint32(QGuiApplication::primaryScreen()->geometry().width());
    rect(x, y + title, x + w - 1, y + h - 1); // the geometry
    return bytes;
}

} // namespace
// Lets QFETCH and addColumn carry a Spoil. It specializes a global Qt template, so it stands
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Spoil)

class Test_settings : public QObject {
    Q_OBJECT

    QTemporaryDir config_home;
    // Holds the folders that the settings point to. It is apart from config_home, so init() can
    // delete the settings folder without touching them.
    QTemporaryDir files;
    QString saved_org, saved_app;
    QByteArray saved_xdg;

    // Asked anew at each use, because initTestCase() changes the environment and names the place
    // is meant to follow.
    QString path() const { return settings_file_path(); }

    void write_settings(const QByteArray& text)
    {
        // init() has removed this folder, and opening a file for writing does not create its
        // parent.
        QDir().mkpath(QFileInfo(path()).path());
        QFile f(path());
        // A failed open returns from this helper only: the test is marked as failed, but the
        // caller goes on.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    void spoil(Spoil how)
    {
        QDir().mkpath(QFileInfo(path()).path());
        switch (how) {
        case Spoil::random_bytes: {
            QByteArray junk(4096, '\0');
            // A fixed seed, so a failure comes back with the same 4096 bytes.
            QRandomGenerator rng(15);
            for (char& c : junk)
                c = char(rng.bounded(256));
            write_settings(junk);
            break;
        }
        case Spoil::oversized:
            // The entry at the top is well formed and names a real folder; 1 << 20 = 1048576
            // filler characters follow. Getting the home folder back therefore shows that the size
            // alone turned the file down.
            write_settings("[file_dialogs]\nlast_folder=" + files.path().toUtf8() + "\n" + QByteArray(1 << 20, '#'));
            break;
        case Spoil::wrong_kinds:
            // Readable as an INI file, but with values that don't fit their keys. The geometry has
            // the same eight opening bytes as kept_geometry() writes, then a single byte where the
            // first rectangle should be.
            write_settings("[file_dialogs]\nlast_folder=@ByteArray(abc)\n[view]\ntoggle=yes\n"
                           "[first_window]\ngeometry=@ByteArray(\\x1\\xd9\\xd0\\xcb\\0\\x3\\0\\0\\xff)\n");
            break;
        case Spoil::folder:
            QVERIFY(QDir().mkpath(path()));
            break;
        case Spoil::fifo:
            // A plain open of a FIFO for reading waits until someone writes. Code that opened the
            // path without looking at its kind would hang here.
            QCOMPARE(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
            break;
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(config_home.isValid() && files.isValid());
        saved_org = QCoreApplication::organizationName();
        saved_app = QCoreApplication::applicationName();
        saved_xdg = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", config_home.path().toUtf8());
        QCoreApplication::setOrganizationName(QStringLiteral("pca-demo-test"));
        QCoreApplication::setApplicationName(QStringLiteral("settings"));
        // init() deletes the whole folder around path(). When this check fails, Qt Test runs none
        // of the tests, so a user's real settings folder is not removed.
        QVERIFY(path().startsWith(config_home.path() + QLatin1Char('/')));
    }

    void cleanupTestCase()
    {
        QCoreApplication::setOrganizationName(saved_org);
        QCoreApplication::setApplicationName(saved_app);
        // If the variable was not set before, it is now set but empty, which the XDG rules treat
        // the same way.
        qputenv("XDG_CONFIG_HOME", saved_xdg);
    }

    // Every test starts as a first run.
    void init() { QDir(QFileInfo(path()).path()).removeRecursively(); }

    void last_folder_checks_what_was_kept_data()
    {
        QTest::addColumn<QByteArray>("kept");
        QTest::addColumn<bool>("comes_back");
        const QByteArray folder = files.path().toUtf8();
        // Opening for writing creates the empty file, and the temporary closes it at the end of
        // the statement.
        QFile(files.filePath("a.csv")).open(QIODevice::WriteOnly);
        QTest::newRow("nothing kept") << QByteArray() << false;
        QTest::newRow("a folder") << folder << true;
        QTest::newRow("a folder since removed") << folder + "/gone" << false;
        QTest::newRow("a file") << folder + "/a.csv" << false;
        QTest::newRow("a relative path") << QByteArray("tmp") << false;
    }

    void last_folder_checks_what_was_kept()
    {
        QFETCH(QByteArray, kept);
        QFETCH(bool, comes_back);
        // With nothing kept, no file is written at all, so that row reads settings that don't
        // exist.
        if (!kept.isEmpty())
            write_settings("[file_dialogs]\nlast_folder=" + kept + "\n");
        QCOMPARE(last_folder(), comes_back ? QString::fromUtf8(kept) : QDir::homePath());
    }

    void remember_folder_keeps_the_folder_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("folder");
        QDir(files.path()).mkpath(QStringLiteral("sub dir"));
        // points.csv is never created: the folder must be found from a path whose last part
        // doesn't exist. The space in the name must also survive being written and read.
        QTest::newRow("a file") << files.filePath("sub dir/points.csv") << files.filePath("sub dir");
        QTest::newRow("a folder") << files.filePath("sub dir") << files.filePath("sub dir");
        QTest::newRow("a folder with a slash") << files.filePath("sub dir/") << files.filePath("sub dir");
    }

    void remember_folder_keeps_the_folder()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, folder);
        remember_folder(chosen);
        QCOMPARE(last_folder(), folder);
    }

    void toggles_and_geometry_come_back()
    {
        {
            QAction on(nullptr), off(nullptr);
            on.setCheckable(true);
            off.setCheckable(true);
            on.setChecked(true);
            // Both actions are handed over first and changed afterwards, each away from its
            // starting state, so the new states can only be kept by following the change. The
            // block then destroys them, leaving the settings as the only link to the second half.
            persist_checkable(&on, QStringLiteral("view/on"));
            persist_checkable(&off, QStringLiteral("view/off"));
            on.setChecked(false);
            off.setChecked(true);
            QWidget w;
            w.setGeometry(40, 50, 321, 234);
            save_window_geometry(w, QStringLiteral("window/geometry"));
        }
        QAction on(nullptr), off(nullptr);
        on.setCheckable(true);
        off.setCheckable(true);
        // The same starting states as before, the opposite of what was kept: on must be turned off
        // and off turned on, so an untouched action fails.
        on.setChecked(true);
        persist_checkable(&on, QStringLiteral("view/on"));
        persist_checkable(&off, QStringLiteral("view/off"));
        QVERIFY(!on.isChecked());
        QVERIFY(off.isChecked());
        QWidget w;
        w.resize(100, 100);
        restore_window_geometry(w, QStringLiteral("window/geometry"));
        QCOMPARE(w.size(), QSize(321, 234));

        // view/off was kept as checked. A fresh action that stays unchecked shows that the kept
        // value is gone.
        reset_settings();
        QAction fresh(nullptr);
        fresh.setCheckable(true);
        persist_checkable(&fresh, QStringLiteral("view/off"));
        QVERIFY(!fresh.isChecked());
    }

    // Every checkable entry of the View menu comes back in the next window
    // as it was left, but for the fit panel, which always starts closed.
    void view_toggles_come_back()
    {
        QStringList seen;
        // The first round flips each entry from its default; the second starts from what the first
        // kept and flips it back. So both states of an entry have to come back.
        for (bool flip_back : {false, true}) {
            MyWindow first(500, 500);
            QMenu* view = app_test::menu(first, QStringLiteral("&View"));
            QVERIFY(view);
            QList<QPair<QString, bool>> left;
            for (QAction* a : view->actions())
                if (a->isCheckable() && a != first.get_fit_panel()->toggleViewAction()) {
                    a->toggle();
                    left.append({a->text(), a->isChecked()});
                }
            // The first window is still alive here, so a toggle must be kept when it happens, not
            // when the window closes.
            MyWindow next(500, 500);
            for (const auto& [text, checked] : left) {
                QAction* a = app_test::menu_action(next, QStringLiteral("&View"), text);
                QVERIFY2(a && a->isChecked() == checked, qPrintable(text));
                if (!flip_back)
                    seen << text;
            }
        }
        // Without this, a menu with no checkable entries would pass by comparing nothing.
        QVERIFY2(!seen.isEmpty(), "no checkable entry in the View menu");
        MyWindow last(500, 500);
        QVERIFY(!last.get_fit_panel()->toggleViewAction()->isChecked());
    }

    // A kept place comes back only when the window's title bar is on a
    // screen and the window fits the screen; otherwise the window starts
    // where the first run puts it.
    void geometry_off_the_screens_data()
    {
        QTest::addColumn<QByteArray>("kept");
        QTest::addColumn<bool>("comes_back");
        const QRect a = QGuiApplication::primaryScreen()->availableGeometry();
        QTest::newRow("inside") << kept_geometry(a.x() + 40, a.y() + 30, 400, 300) << true;
        QTest::newRow("inside, with a title bar") << kept_geometry(a.x() + 40, a.y() + 30, 400, 300, 24) << true;
        // Columns right - 100 to right stay visible, 101 pixels, which is enough. The row with
        // only the left corner leaves 21 and is refused, so the limit lies between them.
        QTest::newRow("partly off the right edge") << kept_geometry(a.right() - 100, a.y() + 30, 400, 300) << true;
        QTest::newRow("as large as the screen") << kept_geometry(a.x(), a.y(), a.width(), a.height()) << true;
        QTest::newRow("far right") << kept_geometry(2000000000, 100, 400, 300) << false;
        QTest::newRow("far left") << kept_geometry(-2000000000, 100, 400, 300) << false;
        QTest::newRow("far below") << kept_geometry(100, 2000000000, 400, 300) << false;
        // The last column is x - 400 + 400 - 1 = x - 1, one pixel short of the screen.
        QTest::newRow("just left of the screen") << kept_geometry(a.x() - 400, a.y() + 30, 400, 300) << false;
        // The bar covers y - 10 to y + 13, so part of it shows; a cut top is still refused.
        QTest::newRow("title bar above the top edge") << kept_geometry(a.x() + 40, a.y() - 10, 400, 300, 24) << false;
        QTest::newRow("only the left corner on the screen")
            << kept_geometry(a.right() - 20, a.y() + 30, 400, 300) << false;
        // The top left corner is at the origin and the numbers fit 32 bits, so this row is about
        // size, not place.
        QTest::newRow("a size of 1e9") << kept_geometry(0, 0, 1000000000, 1000000000) << false;
        QTest::newRow("wider than the screen") << kept_geometry(a.x(), a.y(), a.width() + 1, 300) << false;
        QTest::newRow("a negative size") << kept_geometry(100, 100, -300, -200) << false;
        QTest::newRow("too small to use") << kept_geometry(100, 100, 10, 10) << false;
    }

    void geometry_off_the_screens()
    {
        QFETCH(QByteArray, kept);
        QFETCH(bool, comes_back);
        {
            // The block ends before the restore because QSettings writes its changes to the file
            // when it is destroyed.
            QSettings settings(path(), QSettings::IniFormat);
            settings.setValue(QLatin1String(first_window_geometry_key), kept);
        }
        QWidget w;
        w.resize(123, 145);
        const QRect first_run = w.geometry();
        restore_window_geometry(w, QLatin1String(first_window_geometry_key));
        if (comes_back) {
            // Qt sets this attribute when a window is given a position. Without it the toolkit
            // chooses the place when the window is shown.
            QVERIFY(w.testAttribute(Qt::WA_Moved));
            QVERIFY(w.geometry() != first_run);
            QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().intersects(w.geometry()));
        } else {
            // Untouched: the toolkit places it as on the first run.
            QCOMPARE(w.geometry(), first_run);
            QVERIFY(!w.testAttribute(Qt::WA_Moved));
            QVERIFY(!w.isMaximized() && !w.isFullScreen());
        }
    }

    // The fit panel opens beside the canvas and widens the window; the
    // window is kept as without it (the panel starts closed), so starting
    // again and again with the panel opened each time never widens it.
    void open_panel_does_not_widen_the_next_start()
    {
        int width = 0;
        for (int run = 0; run < 4; ++run) {
            MyWindow w(500, 500);
            restore_window_geometry(w, QLatin1String(first_window_geometry_key));
            w.show();
            // Sizes are settled only once the window is on the screen, so none is read before
            // this.
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            if (run == 0)
                width = w.width();
            QCOMPARE(w.width(), width);
            const int canvas = w.get_canvas()->width();
            w.get_fit_panel()->toggleViewAction()->trigger();
            // The layout follows in the event loop, so both checks wait. The window must grow
            // while the canvas keeps its width: the panel's room comes from the widening, not from
            // the canvas.
            QTRY_VERIFY(w.width() > width);
            QTRY_COMPARE(w.get_canvas()->width(), canvas);
            w.close();
            // Saved while the window is still at its widened size. The next run compares its width
            // with that of run 0, so keeping the panel's share would fail at run 1.
            save_window_geometry(w, QLatin1String(first_window_geometry_key));
        }
    }

    void broken_settings_cost_the_defaults_data()
    {
        QTest::addColumn<Spoil>("how");
        // Whether the old content must be gone after the next change. It is false for wrong kinds,
        // whose other keys may stay, and is not looked at for the folder and the FIFO.
        QTest::addColumn<bool>("replaced");
        QTest::newRow("random bytes") << Spoil::random_bytes << true;
        QTest::newRow("a file of a megabyte") << Spoil::oversized << true;
        QTest::newRow("values of the wrong kind") << Spoil::wrong_kinds << false;
        QTest::newRow("a folder in its place") << Spoil::folder << false;
        QTest::newRow("a FIFO in its place") << Spoil::fifo << false;
    }

    void broken_settings_cost_the_defaults()
    {
        QFETCH(Spoil, how);
        QFETCH(bool, replaced);
        spoil(how);
        QCOMPARE(last_folder(), QDir::homePath());
        QAction toggle(nullptr);
        toggle.setCheckable(true);
        // Checked beforehand, so falling back to unchecked would show as a change.
        toggle.setChecked(true);
        persist_checkable(&toggle, QStringLiteral("view/toggle"));
        QVERIFY(toggle.isChecked());
        QWidget w;
        w.resize(123, 45);
        restore_window_geometry(w, QLatin1String(first_window_geometry_key));
        QCOMPARE(w.size(), QSize(123, 45));

        // The next change: a broken file is replaced by a clean one that
        // holds only that change; a path that is no file is left alone.
        remember_folder(files.path());
        const QFileInfo after(path());
        if (how == Spoil::folder || how == Spoil::fifo) {
            QVERIFY(after.exists() && !after.isFile());
            // The folder just remembered had nowhere to go, so the default is still returned.
            QCOMPARE(last_folder(), QDir::homePath());
            return;
        }
        QVERIFY(after.isFile());
        // The 4096 random bytes and the megabyte of filler are both over this limit, so appending
        // to the old file would fail.
        QVERIFY(after.size() < 1000);
        QCOMPARE(last_folder(), files.path());
        if (replaced)
            QCOMPARE(QSettings(path(), QSettings::IniFormat).allKeys(), QStringList{"file_dialogs/last_folder"});
    }
};

VELK_TEST(Test_settings)
#include "test_settings.moc"
