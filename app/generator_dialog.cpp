#include "app/generator_dialog.h"

#include "kernel/disc_point_generator.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

namespace {

constexpr double pi = 3.141592653589793;

// A draw in (0, 1]: never 0, so that its logarithm is finite.
double open_uniform(VELK::Random_source& source) { return (source.draw() + 1) / source.rand_max_plus_1; }

} // namespace

std::list<Point> generate_points(const Generator_choices& choices, VELK::Random_source& source)
{
    const int n = std::clamp(choices.count, 0, Generator_choices::max_count);
    // NaN fails both comparisons and ends at 1 and 0.
    const double ratio =
        choices.spread_ratio >= 1.0 ? std::min(choices.spread_ratio, Generator_choices::max_spread_ratio) : 1.0;
    const double degrees = std::abs(choices.angle_degrees) <= 90.0 ? choices.angle_degrees : 0.0;
    const double c = std::cos(degrees * pi / 180.0);
    const double s = std::sin(degrees * pi / 180.0);

    std::list<Point> out;
    VELK::Disc_point_generator<Rep> disc(1.0, source);
    for (int i = 0; i < n; ++i) {
        double u, v;
        if (choices.shape == Generator_choices::normal_scatter) {
            // Box and Muller: two uniform draws give two independent
            // standard normal numbers; one of them is used.
            const double r = std::sqrt(-2.0 * std::log(open_uniform(source)));
            const double t = 2.0 * pi * (source.draw() / source.rand_max_plus_1);
            const double r2 = std::sqrt(-2.0 * std::log(open_uniform(source)));
            const double t2 = 2.0 * pi * (source.draw() / source.rand_max_plus_1);
            u = r * std::cos(t) / 3.0;
            v = r2 * std::cos(t2) / 3.0;
        } else {
            const Point p = *disc++;
            u = p.x();
            v = p.y();
        }
        // Squeezed across the long axis, then turned to its angle.
        v /= ratio;
        out.push_back(Point(c * u - s * v, s * u + c * v));
    }
    return out;
}

Generator_dialog::Generator_dialog(const Generator_choices& start, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Generate points"));

    count = new QSpinBox(this);
    count->setObjectName(QStringLiteral("count"));
    count->setRange(1, Generator_choices::max_count);
    count->setValue(start.count);

    shape = new QComboBox(this);
    shape->setObjectName(QStringLiteral("shape"));
    shape->addItem(QStringLiteral("Uniform disc"));
    shape->addItem(QStringLiteral("Normal scatter"));
    shape->setCurrentIndex(int(start.shape));

    spread_ratio = new QDoubleSpinBox(this);
    spread_ratio->setObjectName(QStringLiteral("spread ratio"));
    spread_ratio->setRange(1.0, Generator_choices::max_spread_ratio);
    spread_ratio->setDecimals(2);
    spread_ratio->setValue(start.spread_ratio);
    spread_ratio->setToolTip(QStringLiteral("The spread along the long axis over the spread across it"));

    angle = new QDoubleSpinBox(this);
    angle->setObjectName(QStringLiteral("angle"));
    angle->setRange(-90.0, 90.0);
    angle->setDecimals(1);
    angle->setSuffix(QStringLiteral("\u00b0"));
    angle->setValue(start.angle_degrees);
    angle->setToolTip(QStringLiteral("The long axis's angle to the x axis"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("&Number of points:"), count);
    form->addRow(QStringLiteral("&Shape:"), shape);
    form->addRow(QStringLiteral("Spread &ratio:"), spread_ratio);
    form->addRow(QStringLiteral("&Angle:"), angle);
    form->addRow(buttons);
}

Generator_choices Generator_dialog::choices() const
{
    Generator_choices c;
    c.count = count->value();
    c.shape = Generator_choices::Shape(shape->currentIndex());
    c.spread_ratio = spread_ratio->value();
    c.angle_degrees = angle->value();
    return c;
}
