// Every write of the program: the target replaced only when the whole
// content was written, nothing of the target's name left behind on a
// failure, the real cause named, and targets that are not regular files
// refused before anything is written.
#include "velk_test.h"

#include "app/file_write.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file that cannot be opened gives a marker text instead of empty bytes, so a missing file never
// compares equal to empty content and the marker shows up in the failure output.
QByteArray read_all(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Every name in the folder, hidden ones too.
QStringList names_in(const QString& folder)
{
    // System makes the FIFO of the refusal test visible, and Hidden shows a leftover whose name
    // starts with a dot. Sorting by name gives lists that can be compared directly.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Files may grow to at most bytes while it lives; beyond, a write fails
// with EFBIG instead of the signal that would end the process.
class File_size_limit {
public:
    // The limit and the signal handling belong to the whole process, so other file output is
    // capped too while an object lives. Keep its scope to the one call under test.
    explicit File_size_limit(rlim_t bytes)
    {
        // Ignored before the limit drops, so that no write in between can meet the limit while the
        // signal still ends the process.
        old_handler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved);
        // Starting from the saved limits keeps the hard limit as it was. Only the soft one is
        // lowered, and a process may raise that again without privileges, which the destructor
        // relies on.
        rlimit small = saved;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    // Undone in reverse order: the limit goes back up first, while the signal is still ignored.
    ~File_size_limit()
    {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, old_handler);
    }
    // A copy would restore the same process-wide state a second time, perhaps while another limit
    // is in force.
    File_size_limit(const File_size_limit&) = delete;
    File_size_limit& operator=(const File_size_limit&) = delete;

private:
    rlimit saved{};
    void (*old_handler)(int) = nullptr;
};

// Writes bytes in small pieces, as a picture writer does, and reports a
// failure in words of its own that say nothing of the cause.
std::function<bool(QIODevice&, QString&)> writer(const QByteArray& bytes, bool succeed = true)
{
    // The bytes are captured by value, so the returned function stays valid after a temporary
    // argument such as writer("new\n") is gone.
    return [bytes, succeed](QIODevice& out, QString& error) {
        // mid() stops at the end of the content, so the last piece may be shorter: 10 bytes go out
        // as 7 and 3.
        for (qsizetype at = 0; at < bytes.size(); at += 7)
            if (out.write(bytes.mid(at, 7)) < 0) {
                // The size limit rows expect "File too large" instead of this text, so they pass
                // only if the real cause replaces it.
                error = QStringLiteral("Unknown error");
                return false;
            }
        // The writer gives up only after handing over all its bytes, so this failure comes with
        // complete content and no device error.
        if (!succeed)
            error = QStringLiteral("the writer gave up");
        return succeed;
    };
}

// While it lives, the process writes as the user nobody when it runs as
// root (who may write any file): what an ordinary user may not do fails.
class Writing_as_an_ordinary_user {
public:
    Writing_as_an_ordinary_user()
    {
        if (::geteuid() != 0)
            return;
        switched = ::setegid(nobody) == 0 && ::seteuid(nobody) == 0;
    }
    ~Writing_as_an_ordinary_user()
    {
        if (switched) {
            [[maybe_unused]] const int u = ::seteuid(0);
            [[maybe_unused]] const int g = ::setegid(0);
        }
    }
    Writing_as_an_ordinary_user(const Writing_as_an_ordinary_user&) = delete;
    Writing_as_an_ordinary_user& operator=(const Writing_as_an_ordinary_user&) = delete;

    bool ordinary() const { return ::geteuid() != 0; }

private:
    static constexpr uid_t nobody = 65534;
    bool switched = false;
};

} // namespace

class Test_file_write : public QObject {
    Q_OBJECT
private slots:
    void a_file_is_written_whole_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::newRow("new file") << false;
        QTest::newRow("existing file") << true;
    }

    void a_file_is_written_whole()
    {
        QFETCH(bool, exists);
        QTemporaryDir here;
        const QString file = here.filePath("out.csv");
        if (exists) {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old content that is longer\n") > 0);
            old.close();
            // The mode is set explicitly so that it does not depend on the umask. With the common
            // umask 022 a plainly created file would get 0644, and the check for 0640 would notice
            // the difference.
            QVERIFY(::chmod(QFile::encodeName(file).constData(), 0640) == 0);
        }
        QByteArray content;
        // The rows add up to 68890 bytes: 38890 digits and 3 more bytes for each of the 10000
        // rows. The 7-byte pieces cut across row ends, so a lost or repeated piece changes the
        // comparison.
        for (int i = 0; i < 10000; ++i)
            content += QByteArray::number(i) + ",1\n";
        QString error;
        QVERIFY2(write_file_safely(file, writer(content), error), qPrintable(error));
        QCOMPARE(read_all(file), content);
        QCOMPARE(names_in(here.path()), QStringList{"out.csv"});
        if (exists) { // the old file's permissions stay
            struct stat st;
            QVERIFY(::stat(QFile::encodeName(file).constData(), &st) == 0);
            // The mask drops the file type bits, so a regular file's 0100640 compares as 0640.
            QCOMPARE(int(st.st_mode & 07777), 0640);
        }
    }

    void a_link_keeps_pointing_to_its_file()
    {
        QTemporaryDir here;
        // The real file lives in a folder of its own, apart from the link, so the listing at the
        // end shows whether anything was left next to the real file.
        QVERIFY(QDir(here.path()).mkdir("real"));
        const QString real = here.filePath("real/points.csv");
        QFile old(real);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old\n") == 4);
        old.close();
        const QString link = here.filePath("link.csv");
        QVERIFY(QFile::link(real, link));
        QString error;
        QVERIFY2(write_file_safely(link, writer("new\n"), error), qPrintable(error));
        // Replacing the link itself would leave a regular file here and the old text in the real
        // one; this check and the next tell these cases apart.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(read_all(real), QByteArray("new\n"));
        QCOMPARE(names_in(here.filePath("real")), QStringList{"points.csv"});
    }

    void a_target_that_is_not_a_regular_file_is_refused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("folder") << "folder";
        QTest::newRow("a device that is always full") << "/dev/full";
        QTest::newRow("a device that takes everything") << "/dev/null";
    }

    void a_target_that_is_not_a_regular_file_is_refused()
    {
        QFETCH(QString, kind);
        QTemporaryDir here;
        // A kind that is a path, such as /dev/null, is used as the target directly; the two words
        // stand for something created in the temporary folder.
        QString target = kind;
        if (kind == "fifo") {
            target = here.filePath("points.csv");
            // Opening a FIFO for writing normally blocks until a reader appears, and there is none
            // here, so a missing refusal could show up as a hang.
            QVERIFY(::mkfifo(QFile::encodeName(target).constData(), 0644) == 0);
        } else if (kind == "folder") {
            target = here.filePath("points.csv");
            QVERIFY(QDir(here.path()).mkdir("points.csv"));
        }
        struct stat before;
        QVERIFY(::stat(QFile::encodeName(target).constData(), &before) == 0);
        QString error;
        // The check is tried on its own first, then through the write, and both must give the same
        // message.
        QVERIFY(!check_write_target(target, error));
        QCOMPARE(error, target + ": not a regular file");
        error.clear();
        bool asked = false;
        // The lambda records that it was called and reports success, so a false result cannot come
        // from the writer.
        QVERIFY(!write_file_safely(
            target, [&asked](QIODevice&, QString&) { return asked = true; }, error));
        QVERIFY(!asked); // refused before anything was written
        QCOMPARE(error, target + ": not a regular file");
        struct stat after;
        QVERIFY(::stat(QFile::encodeName(target).constData(), &after) == 0);
        // The mode holds the file type as well as the permissions, and an unchanged inode shows
        // that no new file took the target's name.
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_ino, before.st_ino);
        if (!kind.startsWith('/'))
            QCOMPARE(names_in(here.path()), QStringList{"points.csv"});
    }

    // A file made read-only is not replaced, though its folder lets
    // anyone put a file there: the cause is named and the file kept.
    void a_read_only_file_is_kept()
    {
        QTemporaryDir here;
        const QString target = here.filePath("figure.png");
        {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("kept");
        }
        QVERIFY(::chmod(QFile::encodeName(target).constData(), 0444) == 0);
        QVERIFY(::chmod(QFile::encodeName(here.path()).constData(), 0777) == 0);
        QString error;
        bool written = false;
        {
            const Writing_as_an_ordinary_user user;
            QVERIFY(user.ordinary());
            written = write_file_safely(target, writer("new picture"), error);
        }
        QVERIFY2(!written, "a read-only file was replaced");
        QCOMPARE(error, target + ": " + QString::fromLocal8Bit(std::strerror(EACCES)));
        QCOMPARE(read_all(target), QByteArray("kept"));
        QCOMPARE(names_in(here.path()), QStringList{"figure.png"});
    }

    void a_failed_write_leaves_nothing_behind_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("old_file");
        QTest::addColumn<int>("size_limit"); // 0: none
        QTest::addColumn<int>("bytes");
        QTest::addColumn<bool>("writer_fails");
        QTest::addColumn<QString>("message");
        // A writer's own write fails when the content is larger than the
        // file's buffer; a small content fails only when it is flushed.
        QTest::newRow("file size limit while writing, new file")
            << "out.csv" << false << 1000 << 200000 << false << "out.csv: File too large";
        QTest::newRow("file size limit while writing, old file")
            << "out.csv" << true << 1000 << 200000 << false << "out.csv: File too large";
        QTest::newRow("file size limit at the flush")
            << "out.csv" << true << 1000 << 5000 << false << "out.csv: File too large";
        QTest::newRow("the writer fails") << "out.csv" << true << 0 << 5000 << true << "out.csv: the writer gave up";
        QTest::newRow("missing folder") << "missing/out.csv" << false << 0 << 10 << false
                                        << "missing/out.csv: No such file or directory";
    }

    void a_failed_write_leaves_nothing_behind()
    {
        QFETCH(QString, target);
        QFETCH(bool, old_file);
        QFETCH(int, size_limit);
        QFETCH(int, bytes);
        QFETCH(bool, writer_fails);
        QFETCH(QString, message);
        QTemporaryDir here;
        const QString file = here.filePath(target);
        const QByteArray old = "x,y\n1,2\n";
        if (old_file) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(old) == old.size());
        }
        // Taken after the old file is made, so the list to return to is either empty or holds just
        // out.csv.
        const QStringList before = names_in(here.path());
        const QByteArray content(bytes, 'a');
        QString error;
        bool ok;
        {
            // A pointer because some rows have no limit. The block ends the limit right after the
            // write, before results are read back and reported.
            std::unique_ptr<File_size_limit> limit;
            if (size_limit > 0)
                limit = std::make_unique<File_size_limit>(rlim_t(size_limit));
            ok = write_file_safely(file, writer(content, !writer_fails), error);
        }
        QVERIFY(!ok);
        // filePath() puts the temporary folder in front of the whole message, so "out.csv: File
        // too large" becomes the full path followed by the cause.
        QCOMPARE(error, here.filePath(message));
        QCOMPARE(names_in(here.path()), before);
        if (old_file)
            QCOMPARE(read_all(file), old);
    }
};

VELK_TEST(Test_file_write)
#include "test_file_write.moc"
