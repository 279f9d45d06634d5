// The canvas's picture when the canvas shows again or moves to another
// screen: what changed while it was hidden is drawn when it shows, and a
// screen of another scale factor gets a pixmap at that factor.
#include "canvas_fixtures.h"
#include "velk_test.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <QtTest>

#include <memory>

using namespace canvas_test;

namespace {

// Fills the canvas with one colour, the one it holds when drawn.
class Fill_layer : public VELK::Qt_widget_layer {
public:
    QColor colour = Qt::red;
    void draw() override
    {
        QPainter& p = widget->get_painter();
        p.fillRect(0, 0, widget->width(), widget->height(), colour);
    }
};

// A canvas with a filling layer, top-level or inside a window of its own.
struct Shown {
    std::unique_ptr<QWidget> parent;
    std::unique_ptr<VELK::Qt_widget> own;
    VELK::Qt_widget* canvas = nullptr;
    Fill_layer fill;

    explicit Shown(bool inside_a_window)
    {
        if (inside_a_window) {
            parent = std::make_unique<QWidget>();
            parent->resize(300, 200);
            canvas = new VELK::Qt_widget(parent.get());
            canvas->setGeometry(0, 0, 300, 200);
        } else {
            own = std::make_unique<VELK::Qt_widget>();
            own->resize(300, 200);
            canvas = own.get();
        }
        canvas->attach(&fill);
    }
    ~Shown()
    {
        // The layer goes before the canvas does.
        canvas->detach(&fill);
    }
    QWidget& window() const { return parent ? *parent : *own; }
    QRgb centre() const { return pixmap_picture(*canvas).pixel(canvas->get_pixmap().width() / 2, 100); }
};

} // namespace

class Test_show : public QObject {
    Q_OBJECT
private slots:
    void redrawn_when_shown_data()
    {
        QTest::addColumn<bool>("inside_a_window");
        QTest::addColumn<bool>("shown_before");
        QTest::newRow("a canvas window, hidden") << false << true;
        QTest::newRow("a canvas in a hidden window") << true << true;
        QTest::newRow("a canvas window never shown") << false << false;
        QTest::newRow("a canvas in a window never shown") << true << false;
    }

    void redrawn_when_shown()
    {
        // The points of a hidden window change (another window's edit, say)
        // and the window asks its canvas to redraw: it shows the new
        // picture when it shows again, not the one from before it hid.
        QFETCH(bool, inside_a_window);
        QFETCH(bool, shown_before);
        Shown s(inside_a_window);
        if (shown_before) {
            s.window().show();
            QVERIFY(QTest::qWaitForWindowExposed(&s.window()));
            s.canvas->redraw();
            QCOMPARE(s.centre(), QColor(Qt::red).rgb());
            s.window().hide();
        }
        s.fill.colour = Qt::blue;
        s.canvas->redraw();
        s.window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.window()));
        QCOMPARE(s.centre(), QColor(Qt::blue).rgb());
        QTRY_COMPARE(screen_picture(s.window()).pixel(150, 100), QColor(Qt::blue).rgb());

        // Hidden and shown again with nothing asked of it, it draws nothing.
        int draws = 0;
        VELK::Qt_widget* canvas = s.canvas;
        QObject::connect(canvas, &VELK::Qt_widget::custom_redraw, canvas, [&draws] { ++draws; });
        s.window().hide();
        s.window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.window()));
        QCOMPARE(draws, 0);
    }

    void follows_the_screen_ratio_data()
    {
        QTest::addColumn<bool>("inside_a_window");
        QTest::newRow("a canvas window") << false;
        QTest::newRow("a canvas in a window") << true;
    }

    void follows_the_screen_ratio()
    {
        // Moved to a screen of another scale factor, the canvas draws at
        // that screen's resolution, and back again. Run with two such
        // screens by tests_canvas_screens.
        QFETCH(bool, inside_a_window);
        const QList<QScreen*> screens = QGuiApplication::screens();
        if (screens.size() < 2 || screens[0]->devicePixelRatio() == screens[1]->devicePixelRatio())
            QSKIP("needs two screens of different scale factors (tests_canvas_screens has them)");
        Shown s(inside_a_window);
        s.window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.window()));
        s.window().windowHandle()->setScreen(screens[0]);
        QTRY_COMPARE(s.canvas->get_pixmap().devicePixelRatio(), screens[0]->devicePixelRatio());
        for (QScreen* screen : {screens[1], screens[0]}) {
            s.fill.colour = screen == screens[1] ? Qt::darkGreen : Qt::magenta;
            s.window().windowHandle()->setScreen(screen);
            const qreal ratio = screen->devicePixelRatio();
            QTRY_COMPARE(s.canvas->devicePixelRatioF(), ratio);
            QCOMPARE(s.canvas->get_pixmap().devicePixelRatio(), ratio);
            QCOMPARE(s.canvas->get_pixmap().size(), QSize(qRound(300 * ratio), qRound(200 * ratio)));
            // Drawn afresh at the new resolution.
            QCOMPARE(s.centre(), s.fill.colour.rgb());
        }
    }
};

VELK_TEST(Test_show)
#include "test_show.moc"
