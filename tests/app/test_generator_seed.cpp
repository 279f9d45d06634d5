// "Generate points..." from a seed: the dialog shows the seed it will use
// (a fresh one each time, with the last points' seed beside it), takes a
// typed one and refuses text that is none; the same seed and choices make
// the same points, in the function and through the window.
#include "app_fixture.h"
#include "velk_test.h"

#include "app/fit_panel_bootstrap.h"
#include "app/generator_dialog.h"
#include "app/seed_field.h"
#include "app/settings.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include <cmath>
#include <list>
#include <memory>
#include <optional>
#include <vector>

using namespace app_test;

namespace {

std::vector<std::pair<double, double>> coordinates(const Point_list& points)
{
    std::vector<std::pair<double, double>> out;
    for (const Point& p : points)
        out.emplace_back(p.x(), p.y());
    return out;
}

// Answers the next "Generate points..." dialog: count points from seed
// text; gives back the seed the dialog offered and the last seed it showed.
struct Answer {
    QString offered;
    QString last;
    bool seen = false;
};

Answer generate_in(MyWindow& w, int count, const QString& seed)
{
    Answer a;
    QTimer::singleShot(0, &w, [&] {
        auto* d = qobject_cast<Generator_dialog*>(QApplication::activeModalWidget());
        a.seen = d != nullptr;
        if (!d)
            return;
        a.offered = d->findChild<QLineEdit*>("seed")->text();
        if (auto* last = d->findChild<QLabel*>("last seed"))
            a.last = last->text();
        d->findChild<QSpinBox*>("count")->setValue(count);
        d->findChild<QLineEdit*>("seed")->setText(seed);
        d->accept();
    });
    choose(w, "&Draw", "Generate points...");
    return a;
}

} // namespace

class Test_generator_seed : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        reset_shared_state();
        reset_settings();
    }
    void cleanup() { reset_settings(); }

    // The same seed and choices, the same points to the bit; another seed,
    // other points; both shapes, inside the unit disc where it is the disc.
    void same_seed_same_points_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<double>("ratio");
        QTest::newRow("disc") << 0 << 1.0;
        QTest::newRow("normal, 4 at 30") << 1 << 4.0;
    }

    void same_seed_same_points()
    {
        QFETCH(int, shape);
        QFETCH(double, ratio);
        Generator_choices c;
        c.count = 500;
        c.shape = Generator_choices::Shape(shape);
        c.spread_ratio = ratio;
        c.angle_degrees = 30;
        c.seed = 12345678901234567890ull;
        const auto first = coordinates(generate_points(c));
        QCOMPARE(int(first.size()), 500);
        QCOMPARE(coordinates(generate_points(c)), first);
        c.seed += 1;
        const auto other = coordinates(generate_points(c));
        QVERIFY(other != first);
        for (const auto& [x, y] : first) {
            QVERIFY(std::isfinite(x) && std::isfinite(y));
            if (shape == 0)
                QVERIFY(x * x + y * y < 1.0);
        }
    }

    // The seeded points have the chosen shape: the spreads' ratio and the
    // long axis's angle, as from the library's source.
    void seeded_points_have_the_shape_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("angle");
        QTest::newRow("disc, round") << 0 << 1.0 << 0.0;
        QTest::newRow("disc, 10 at -75") << 0 << 10.0 << -75.0;
        QTest::newRow("normal, 4 at 60") << 1 << 4.0 << 60.0;
    }

    void seeded_points_have_the_shape()
    {
        QFETCH(int, shape);
        QFETCH(double, ratio);
        QFETCH(double, angle);
        Generator_choices c;
        c.count = 4000;
        c.shape = Generator_choices::Shape(shape);
        c.spread_ratio = ratio;
        c.angle_degrees = angle;
        c.seed = 7;
        const Point_list pts = generate_points(c);
        const auto s = VELK::fit_statistics_2(pts.begin(), pts.end());
        const double seen_ratio = std::sqrt(s.l1 / s.l2);
        QVERIFY2(std::abs(seen_ratio / ratio - 1) < 0.1, qPrintable(QString::number(seen_ratio)));
        if (ratio > 1)
            QVERIFY2(std::abs(s.angle_degrees - angle) < 3, qPrintable(QString::number(s.angle_degrees)));
    }

    // A seed is a whole number from 0 to 2^64 − 1 in decimal digits.
    void seed_text_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sound");
        QTest::addColumn<qulonglong>("seed");
        QTest::newRow("0") << "0" << true << 0ull;
        QTest::newRow("largest") << "18446744073709551615" << true << 18446744073709551615ull;
        QTest::newRow("spaces around") << " 42 " << true << 42ull;
        QTest::newRow("leading zeros") << "0007" << true << 7ull;
        QTest::newRow("one beyond") << "18446744073709551616" << false << 0ull;
        QTest::newRow("far beyond") << "99999999999999999999" << false << 0ull;
        QTest::newRow("negative") << "-1" << false << 0ull;
        QTest::newRow("empty") << "" << false << 0ull;
        QTest::newRow("exponent") << "1e5" << false << 0ull;
        QTest::newRow("letters") << "12a" << false << 0ull;
        QTest::newRow("space inside") << "1 2" << false << 0ull;
        QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("٤٢") << false << 0ull;
    }

    void seed_text()
    {
        QFETCH(QString, text);
        QFETCH(bool, sound);
        QFETCH(qulonglong, seed);
        const std::optional<std::uint64_t> got = parse_seed(text);
        QCOMPARE(got.has_value(), sound);
        if (sound)
            QCOMPARE(qulonglong(*got), seed);
    }

    // The dialog shows its start's seed and gives back the one typed; text
    // that is no seed disables OK and says what a seed is, and changes no
    // choice; "New" puts a fresh seed in.
    void dialog_takes_the_seed()
    {
        Generator_choices start;
        start.seed = 99;
        Generator_dialog d(start, nullptr, 1234);
        auto* seed = d.findChild<QLineEdit*>("seed");
        auto* error = d.findChild<QLabel*>("seed error");
        auto* ok = d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        QVERIFY(seed && error && ok);
        QCOMPARE(seed->text(), QStringLiteral("99"));
        QCOMPARE(d.findChild<QLabel*>("last seed")->text(), QStringLiteral("1234"));
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QVERIFY(ok->isEnabled() && !error->isVisible());

        seed->setText("18446744073709551616");
        QVERIFY(!ok->isEnabled());
        QVERIFY(error->isVisible());
        QVERIFY(error->text().contains("18446744073709551615"));
        QCOMPARE(d.choices().seed, std::uint64_t(99));

        seed->setText("31337");
        QVERIFY(ok->isEnabled() && !error->isVisible());
        QCOMPARE(d.choices().seed, std::uint64_t(31337));

        d.findChild<QPushButton*>("new seed")->click();
        QVERIFY(seed->text() != "31337");
        QVERIFY(parse_seed(seed->text()));
        QVERIFY(ok->isEnabled());
        // Without a last seed there is no such row.
        Generator_dialog first(start);
        QVERIFY(!first.findChild<QLabel*>("last seed"));
    }

    // The seed's label takes its key to the seed field: the field stands in
    // a row with its New button, which Qt's form gives no buddy of itself.
    void seed_label_reaches_the_field()
    {
        Generator_dialog d(Generator_choices{});
        QLabel* label = nullptr;
        for (QLabel* l : d.findChildren<QLabel*>())
            if (l->text() == QLatin1String("S&eed:"))
                label = l;
        QVERIFY(label);
        QCOMPARE(label->buddy(), d.findChild<QLineEdit*>("seed"));
    }

    // The largest seed, twenty digits, shows whole in both dialogs: none
    // of it scrolled out of the field.
    void widest_seed_shows_whole_data()
    {
        QTest::addColumn<bool>("bootstrap");
        QTest::newRow("Generate points") << false;
        QTest::newRow("Bootstrap") << true;
    }

    void widest_seed_shows_whole()
    {
        QFETCH(bool, bootstrap);
        const std::uint64_t widest = UINT64_MAX;
        std::unique_ptr<QDialog> d;
        if (bootstrap) {
            Bootstrap_choices start;
            start.seed = widest;
            d = std::make_unique<Bootstrap_dialog>(start);
        } else {
            Generator_choices start;
            start.seed = widest;
            d = std::make_unique<Generator_dialog>(start);
        }
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        QLineEdit* field = d->findChild<QLineEdit*>("seed");
        QVERIFY(field);
        QCOMPARE(field->text(), QStringLiteral("18446744073709551615"));
        // The text's room: the field's inside, less the line edit's own
        // margin of 2 pixels on each side.
        const int room = field->contentsRect().width() - field->textMargins().left() - field->textMargins().right() - 4;
        QVERIFY2(field->fontMetrics().horizontalAdvance(field->text()) <= room,
                 qPrintable(QStringLiteral("%1 pixels of text in %2")
                                .arg(field->fontMetrics().horizontalAdvance(field->text()))
                                .arg(room)));
    }

    // Through the window: each dialog offers a fresh seed and shows the
    // last points' one; the same seed typed again makes the same points.
    void window_makes_a_cloud_again()
    {
        MyWindow w(500, 500);
        show_and_settle(w);
        const Answer first = generate_in(w, 50, "2026");
        QVERIFY(first.seen);
        QVERIFY(parse_seed(first.offered));
        const auto points = coordinates(point_store);
        QCOMPARE(int(points.size()), 50);

        w.new_instance();
        const Answer second = generate_in(w, 50, "2026");
        QCOMPARE(second.last, QStringLiteral("2026"));
        QVERIFY(second.offered != first.offered);
        QCOMPARE(coordinates(point_store), points);

        w.new_instance();
        generate_in(w, 50, "2027");
        QVERIFY(coordinates(point_store) != points);
    }
};

VELK_TEST(Test_generator_seed)
#include "test_generator_seed.moc"
