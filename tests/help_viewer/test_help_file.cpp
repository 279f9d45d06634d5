// Reading pages, style sheets and images for the help window: only regular
// files of a bounded size are read, nothing blocks, binary files are not
// taken for text, and images are checked for their size before decoding.
#include "velk_test.h"

#include "help_fixtures.h"
#include "help_viewer/help_file.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using help_fixtures::make_bad_inputs;
using help_fixtures::make_sparse;
using help_fixtures::write_file;
using namespace VELK;

// Writes small files into one temporary directory and compares what read_help_file,
// decode_help_text and read_help_image return with the exact reason or result. The slots ending in
// _data make the files and name them in rows, and Qt Test then runs the slot of the same name once
// for each row. The directory is shared between slots and lives as long as the object, so a new
// fixture needs a name that no other slot uses.
class Help_file_test : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }

    void refused_files_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("why");
        for (const auto& bad : make_bad_inputs(dir.path())) {
            // The other rows are files a page check refuses.
            if (bad.why.startsWith("not a regular") || bad.why.startsWith("a folder") || bad.why.startsWith("no such")
                || bad.why.startsWith("larger"))
                QTest::newRow(qPrintable(bad.name)) << bad.path << bad.why;
        }
        QTest::newRow("in a missing folder") << path("none/page.html") << "no such file";
        // make_bad_inputs above left nested.html as a regular file, so this path goes on below
        // something that is no folder; the reason must still be the one for a missing file.
        QTest::newRow("through a file") << path("nested.html/page.html") << "no such file";
        QTest::newRow("empty name") << QString() << "no such file";
        // Together with limit.html in read_files_data this fixes the border: exactly
        // Help_file_limits::bytes is read, one byte more is refused.
        QVERIFY(make_sparse(path("limit+1.html"), Help_file_limits::bytes + 1));
        QTest::newRow("one byte over") << path("limit+1.html") << "larger than 4 MB";
    }

    void refused_files()
    {
        QFETCH(QString, path);
        QFETCH(QString, why);
        // An ordinary read-only open of the FIFO waits for a writer, and none exists here, so a
        // reader that opened it that way would hang in that row rather than fail.
        const Help_file file = read_help_file(path);
        QCOMPARE(file.error, why);
        QVERIFY(file.data.isEmpty());
    }

    void read_files_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("size");
        QVERIFY(write_file(dir.path(), "page.html", "<p>page</p>"));
        QVERIFY(QFile::link(path("page.html"), path("link.html")));
        QVERIFY(write_file(dir.path(), "empty.html", ""));
        // A sparse file reads as zero bytes, yet its row expects success: read_help_file judges
        // kind and size, and NUL bytes are left for decode_help_text to refuse.
        QVERIFY(make_sparse(path("limit.html"), Help_file_limits::bytes));
        QTest::newRow("page") << path("page.html") << qint64(11);
        QTest::newRow("link to a page") << path("link.html") << qint64(11);
        QTest::newRow("empty") << path("empty.html") << qint64(0);
        QTest::newRow("at the limit") << path("limit.html") << qint64(Help_file_limits::bytes);
    }

    void read_files()
    {
        QFETCH(QString, path);
        QFETCH(qint64, size);
        const Help_file file = read_help_file(path);
        QVERIFY2(file.ok(), qPrintable(file.error));
        QCOMPARE(file.data.size(), size);
    }

    void smaller_limit()
    {
        QVERIFY(write_file(dir.path(), "ten.html", "0123456789"));
        // The second argument is an inclusive limit in bytes: ten bytes pass at 10 and are refused
        // at 9.
        QCOMPARE(read_help_file(path("ten.html"), 10).data, QByteArray("0123456789"));
        QVERIFY(read_help_file(path("ten.html"), 9).error.startsWith("larger than"));
    }

    void unreadable_file()
    {
        if (::geteuid() == 0)
            QSKIP("root reads files whatever their mode");
        QVERIFY(write_file(dir.path(), "secret.html", "<p>secret</p>"));
        // An empty set of flags is mode 0. Deleting a file needs write permission on its
        // directory, not on the file, so the temporary directory can still be removed.
        QVERIFY(QFile::setPermissions(path("secret.html"), QFileDevice::Permissions()));
        QCOMPARE(read_help_file(path("secret.html")).error, QString("permission denied"));
    }

    void decoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");  // when decoded
        QTest::addColumn<QString>("error"); // when refused
        QTest::newRow("ASCII") << QByteArray("<p>a\tb\r\n\fc</p>") << "<p>a\tb\r\n\fc</p>"
                               << "";
        QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9") << QString::fromUtf8("caf\xc3\xa9") << "";
        QTest::newRow("UTF-8 with a mark") << QByteArray("\xef\xbb\xbfok") << "ok"
                                           << "";
        QTest::newRow("Latin-1") << QByteArray("caf\xe9") << QString::fromUtf8("caf\xc3\xa9") << "";
        // 0xb1 is a plus-minus sign in Latin-1 but an a with ogonek in Latin-2, so the row passes
        // only when the declared charset is used.
        QTest::newRow("declared Latin-2") << QByteArray("<meta charset=\"iso-8859-2\">\xb1")
                                          << QString::fromUtf8("<meta charset=\"iso-8859-2\">\xc4\x85") << "";
        // The explicit length keeps the NUL, at which QByteArray would otherwise stop. It is the
        // third byte after the line feed, hence column 3.
        QTest::newRow("NUL") << QByteArray("ab\ncd\0", 6) << ""
                             << "not a text file (byte 0x00 at line 2, column 3)";
        QTest::newRow("escape") << QByteArray("\x1b[0m") << ""
                                << "not a text file (byte 0x1b at line 1, column 1)";
        QTest::newRow("delete") << QByteArray("a\x7f") << ""
                                << "not a text file (byte 0x7f at line 1, column 2)";
        // Columns count bytes: 0xff, 0xfe and the bracket take 1 to 3, and the zero half of the
        // first UTF-16 unit is the fourth.
        QTest::newRow("UTF-16") << QByteArray("\xff\xfe<\0p\0", 6) << ""
                                << "not a text file (byte 0x00 at line 1, column 4)";
    }

    void decoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(QString, error);
        const Help_text decoded = decode_help_text(bytes);
        QCOMPARE(decoded.error, error);
        QCOMPARE(decoded.text, text);
    }

    void images_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("error");
        QImage small(3, 2, QImage::Format_RGB32);
        small.fill(Qt::red);
        QVERIFY(small.save(path("small.png")));
        // Only the header of an image of 5000 by 5000 pixels.
        QVERIFY(write_file(dir.path(), "vast.ppm", "P6\n5000 5000\n255\n"));
        QVERIFY(write_file(dir.path(), "words.png", "not an image at all"));
        QTest::newRow("small") << path("small.png") << QSize(3, 2) << "";
        // The file ends after its header, so a decoder that went for the pixels first would find
        // none; the expected reason has to come from the size given in the header.
        QTest::newRow("vast") << path("vast.ppm") << QSize() << "an image larger than 4096 by 4096 pixels";
        QTest::newRow("not an image") << path("words.png") << QSize() << "not an image";
        QTest::newRow("/dev/zero") << "/dev/zero" << QSize() << "not a regular file";
        QTest::newRow("missing") << path("none.png") << QSize() << "no such file";
    }

    void images()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        QFETCH(QString, error);
        const Help_image image = read_help_image(path);
        QCOMPARE(image.error, error);
        if (error.isEmpty())
            QCOMPARE(image.image.size(), size);
        else
            QVERIFY(image.image.isNull());
    }
};

VELK_TEST(Help_file_test)
#include "test_help_file.moc"
