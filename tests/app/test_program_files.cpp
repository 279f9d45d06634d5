// The files the program comes with: the folder of help pages named in the
// environment wins when it holds the index page, and the icon is there at
// the sizes desktops ask for.
#include "app/program_files.h"

#include "velk_test.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QTemporaryDir>
#include <QTest>

class Test_program_files : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void cleanup() { qunsetenv(help_dir_variable); }

    void help_folder_from_the_environment_data()
    {
        QTest::addColumn<QString>("named");
        QTest::addColumn<bool>("taken");
        QVERIFY(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("pages"));
        QDir(dir.path()).mkpath(QStringLiteral("empty"));
        QDir(dir.path()).mkpath(QStringLiteral("index.html/index.html"));
        QFile page(dir.filePath(QStringLiteral("pages/index.html")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        QTest::newRow("a folder with the index page") << dir.filePath(QStringLiteral("pages")) << true;
        QTest::newRow("a folder without it") << dir.filePath(QStringLiteral("empty")) << false;
        QTest::newRow("an index page that is a folder") << dir.filePath(QStringLiteral("index.html")) << false;
        QTest::newRow("no such folder") << dir.filePath(QStringLiteral("gone")) << false;
        QTest::newRow("unset") << QString() << false;
    }

    void help_folder_from_the_environment()
    {
        QFETCH(QString, named);
        QFETCH(bool, taken);
        if (!named.isEmpty())
            qputenv(help_dir_variable, QFile::encodeName(named));
        const Help_location where = help_location();
        if (taken) {
            QCOMPARE(where.home, QStringLiteral("index.html"));
            QCOMPARE(where.search_path, named);
        } else {
            // Nothing beside the test's executable: the working directory's
            // help/index.html, as without any installation.
            QCOMPARE(where.home, QStringLiteral("help/index.html"));
            QCOMPARE(where.search_path, QStringLiteral("."));
        }
    }

    void icon_at_desktop_sizes()
    {
        const QIcon icon = program_icon();
        QVERIFY(!icon.isNull());
        for (int size : {16, 48, 256})
            QCOMPARE(icon.pixmap(size, size).size(), QSize(size, size));
        QCOMPARE(icon.availableSizes(), QList<QSize>({QSize(48, 48), QSize(256, 256)}));
    }
};

VELK_TEST(Test_program_files)
#include "test_program_files.moc"
