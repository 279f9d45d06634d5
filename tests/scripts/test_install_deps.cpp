// scripts/install-deps against stand-ins for the system's tools: it says
// only what it does, installs only what is missing, and without the rights
// to install says so instead of announcing an install.
#include "velk_test.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Writes an executable shell script named name into dir.
bool write_tool(const QDir& dir, const QString& name, const QByteArray& body)
{
    QFile f(dir.filePath(name));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write("#!/bin/bash\n" + body + "\n");
    // Closing flushes the text and lets go of the write handle; Linux refuses to execute a file
    // that is still open for writing.
    f.close();
    return f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

class Test_install_deps : public QObject {
    Q_OBJECT

private slots:
    void says_only_what_it_does_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QByteArray>("uid");
        QTest::addColumn<bool>("has_sudo");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QStringList>("says");
        QTest::addColumn<QStringList>("never_says");
        QTest::addColumn<QStringList>("runs");
        const QStringList announcements = {"installing", "generating"};
        QTest::newRow("all there") << true << QByteArray("1000") << false << 0 << QStringList() << announcements
                                   << QStringList();
        // The commands are expected in the output only: runs is empty, so none of them may reach
        // the log.
        QTest::newRow("not root, no sudo")
            << false << QByteArray("1000") << false << 1
            << QStringList({"not root and no sudo", "apt-get install -y cmake", "localedef -i de_DE"}) << announcements
            << QStringList();
        QTest::newRow("root") << false << QByteArray("0") << false << 0
                              << QStringList({"installing cmake", "generating the locale de_DE.UTF-8"})
                              << QStringList({"not root"}) << QStringList({"apt-get install", "localedef -i de_DE"});
        QTest::newRow("sudo") << false << QByteArray("1000") << true << 0 << QStringList({"installing cmake"})
                              << QStringList({"not root"}) << QStringList({"sudo apt-get install"});
    }

    void says_only_what_it_does()
    {
        QFETCH(bool, installed);
        QFETCH(QByteArray, uid);
        QFETCH(bool, has_sudo);
        QFETCH(int, exit_code);
        QFETCH(QStringList, says);
        QFETCH(QStringList, never_says);
        QFETCH(QStringList, runs);

        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        QDir bin(tmp.path());
        const QByteArray log = tmp.filePath("log").toLocal8Bit();
        QVERIFY(write_tool(bin, "id", "echo " + uid));
        // The answer ignores the arguments, so every package queried is either present or missing,
        // as the row says.
        QVERIFY(write_tool(bin, "dpkg-query", installed ? "echo 'install ok installed'" : "exit 1"));
        QVERIFY(write_tool(bin, "locale", installed ? "echo C; echo de_DE.utf8" : "echo C"));
        QVERIFY(write_tool(bin, "apt-get", "echo \"apt-get $*\" >> " + log));
        QVERIFY(write_tool(bin, "localedef", "echo \"localedef $*\" >> " + log));
        // Echoing without a newline puts the prefix on the line that the wrapped tool logs next,
        // giving "sudo apt-get install ..." in one piece for the row to match.
        if (has_sudo)
            QVERIFY(write_tool(bin, "sudo", "echo -n 'sudo ' >> " + log + "; \"$@\""));
        // The real grep is linked in because the script could not find it otherwise.
        QVERIFY(QFile::link(QStringLiteral("/bin/grep"), bin.filePath("grep")));

        QProcess script;
        // Starts out empty, so the script inherits nothing from the test, and PATH is its only
        // variable.
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), bin.path());
        script.setProcessEnvironment(env);
        script.start(QStringLiteral("/bin/bash"),
                     {qEnvironmentVariable("VELK_SOURCE_DIR") + QStringLiteral("/scripts/install-deps")});
        QVERIFY(script.waitForFinished(10000));
        // Both streams are joined, so a message counts whichever one it went to.
        const QString out = QString::fromUtf8(script.readAllStandardOutput() + script.readAllStandardError());
        QCOMPARE(script.exitCode(), exit_code);
        // An empty list demands complete silence, not just the absence of certain words.
        if (says.isEmpty())
            QCOMPARE(out, QString());
        for (const QString& s : says)
            QVERIFY2(out.contains(s), qPrintable(out));
        for (const QString& s : never_says)
            QVERIFY2(!out.contains(s), qPrintable(out));

        QFile ran(QString::fromLocal8Bit(log));
        const QString done = ran.open(QIODevice::ReadOnly) ? QString::fromUtf8(ran.readAll()) : QString();
        if (runs.isEmpty())
            QCOMPARE(done, QString());
        for (const QString& s : runs)
            QVERIFY2(done.contains(s), qPrintable(done));
    }
};

VELK_TEST(Test_install_deps)
#include "test_install_deps.moc"
