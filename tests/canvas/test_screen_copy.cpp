// The drawing threads' copy of the canvas's picture to the screen: where it
// copies, the screen gets the very pixels of the painter's own copy; where
// it cannot copy plainly, it refuses and leaves the screen as it was.
#include "velk_test.h"

#include "canvas/screen_copy.h"
#include "canvas/thread_pool.h"

#include <QPaintEngine>
#include <QRandomGenerator>
#include <QtTest>

namespace {

QImage noise(int w, int h, QImage::Format format, quint32 seed)
{
    QImage image(w, h, format);
    QRandomGenerator random(seed);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = 0xff000000u | (random.generate() & 0xffffffu);
    }
    return image;
}

} // namespace

class Test_screen_copy : public QObject {
    Q_OBJECT
private slots:
    void copies_as_the_painter_does_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QPointF>("offset");    // the painter's translation, in logical pixels
        QTest::addColumn<bool>("clipped");      // a clip of the painter's own
        QTest::addColumn<QRect>("system_clip"); // in device pixels; empty: none
        QTest::addColumn<int>("screen_format");
        QTest::addColumn<int>("picture_format");
        QTest::addColumn<bool>("copies");

        const int rgb = QImage::Format_RGB32;
        const int argb = QImage::Format_ARGB32_Premultiplied;
        QTest::newRow("ratio 1, at the corner") << 1.0 << QPointF(0, 0) << false << QRect() << rgb << rgb << true;
        QTest::newRow("ratio 1, a widget inside") << 1.0 << QPointF(11, 31) << false << QRect() << rgb << rgb << true;
        QTest::newRow("ratio 2, a widget inside")
            << 2.0 << QPointF(5.5, 15.5) << false << QRect() << rgb << rgb << true;
        QTest::newRow("system clip holds it all")
            << 1.0 << QPointF(11, 31) << false << QRect(11, 31, 64, 47) << rgb << rgb << true;
        QTest::newRow("system clip holds part")
            << 1.0 << QPointF(11, 31) << false << QRect(11, 31, 64, 20) << rgb << rgb << false;
        QTest::newRow("half a device pixel off") << 2.0 << QPointF(5.25, 15) << false << QRect() << rgb << rgb << false;
        QTest::newRow("clipped by the painter") << 1.0 << QPointF(0, 0) << true << QRect() << rgb << rgb << false;
        QTest::newRow("reaching past the screen") << 1.0 << QPointF(70, 0) << false << QRect() << rgb << rgb << false;
        QTest::newRow("screen of another format") << 1.0 << QPointF(0, 0) << false << QRect() << argb << rgb << false;
        QTest::newRow("picture with alpha") << 1.0 << QPointF(0, 0) << false << QRect() << argb << argb << false;
    }

    void copies_as_the_painter_does()
    {
        QFETCH(qreal, ratio);
        QFETCH(QPointF, offset);
        QFETCH(bool, clipped);
        QFETCH(QRect, system_clip);
        QFETCH(int, screen_format);
        QFETCH(int, picture_format);
        QFETCH(bool, copies);

        // 47 rows: the threads cannot share them evenly.
        QImage picture = noise(64, 47, QImage::Format(picture_format), 1);
        picture.setDevicePixelRatio(ratio);
        QImage screen = noise(120, 100, QImage::Format(screen_format), 2);
        screen.setDevicePixelRatio(ratio);
        const QImage before = screen.copy();

        QImage expected = before.copy();
        {
            QPainter p(&expected);
            p.translate(offset);
            p.drawImage(QPointF(0, 0), picture);
        }

        VELK::Thread_pool pool(3);
        bool copied = false;
        {
            QPainter p(&screen);
            p.translate(offset);
            if (clipped)
                p.setClipRect(QRectF(0, 0, 10, 10));
            if (!system_clip.isEmpty())
                p.paintEngine()->setSystemClip(QRegion(system_clip));
            copied = VELK::copy_to_screen(p, picture, pool);
        }
        QCOMPARE(copied, copies);
        QCOMPARE(screen, copies ? expected : before);
    }

    void scaled_painter_refused()
    {
        // A painter's own scale would stretch the picture: only the screen's
        // ratio maps it one to one.
        QImage picture = noise(32, 32, QImage::Format_RGB32, 3);
        QImage screen = noise(100, 100, QImage::Format_RGB32, 4);
        const QImage before = screen.copy();
        VELK::Thread_pool pool(1);
        QPainter p(&screen);
        p.scale(2, 2);
        QVERIFY(!VELK::copy_to_screen(p, picture, pool));
        p.end();
        QCOMPARE(screen, before);
    }
};

VELK_TEST(Test_screen_copy)
#include "test_screen_copy.moc"
