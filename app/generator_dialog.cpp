#include "app/generator_dialog.h"

#include "app/seed_field.h"
#include "kernel/bootstrap_angle.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

namespace {

constexpr double pi = 3.141592653589793;

// A double in [0, 1) from the top 53 bits of a SplitMix64 draw: the same
// stream from the same seed on every machine.
double uniform_of(VELK::Splitmix64& stream) { return double(stream.next() >> 11) * 0x1p-53; }

// The points of choices, brought inside the limits. uniform() draws from
// [0, 1), open_draw() from (0, 1] (never 0: its logarithm is finite),
// disc() a point of the uniform unit disc.
template <class Uniform, class Open_uniform, class Disc>
Point_list generate(const Generator_choices& choices, Uniform uniform, Open_uniform open_draw, Disc disc)
{
    const int n = std::clamp(choices.count, 0, Generator_choices::max_count);
    // NaN fails both comparisons and ends at 1 and 0.
    const double ratio =
        choices.spread_ratio >= 1.0 ? std::min(choices.spread_ratio, Generator_choices::max_spread_ratio) : 1.0;
    const double degrees = std::abs(choices.angle_degrees) <= 90.0 ? choices.angle_degrees : 0.0;
    const double c = std::cos(degrees * pi / 180.0);
    const double s = std::sin(degrees * pi / 180.0);

    Point_list out;
    for (int i = 0; i < n; ++i) {
        double u, v;
        if (choices.shape == Generator_choices::normal_scatter) {
            // Box and Muller: two uniform draws give two independent
            // standard normal numbers; one of them is used.
            const double r = std::sqrt(-2.0 * std::log(open_draw()));
            const double t = 2.0 * pi * uniform();
            const double r2 = std::sqrt(-2.0 * std::log(open_draw()));
            const double t2 = 2.0 * pi * uniform();
            u = r * std::cos(t) / 3.0;
            v = r2 * std::cos(t2) / 3.0;
        } else {
            const Point p = disc();
            u = p.x();
            v = p.y();
        }
        // Squeezed across the long axis, then turned to its angle.
        v /= ratio;
        out.push_back(Point(c * u - s * v, s * u + c * v));
    }
    return out;
}

} // namespace

Point_list generate_points(const Generator_choices& choices)
{
    VELK::Splitmix64 stream(choices.seed);
    const auto uniform = [&stream] { return uniform_of(stream); };
    return generate(
        choices, uniform, [&stream] { return 1.0 - uniform_of(stream); },
        [&stream] {
            // As the disc generator draws: the angle first, then the
            // distance, whose square root spreads the points evenly.
            const double angle = 2.0 * pi * uniform_of(stream);
            const double d = std::sqrt(uniform_of(stream));
            return Point(d * std::cos(angle), d * std::sin(angle));
        });
}

Generator_dialog::Generator_dialog(const Generator_choices& start, QWidget* parent,
                                   std::optional<std::uint64_t> last_seed)
    : QDialog(parent), start_seed(start.seed)
{
    setWindowTitle(tr("Generate points"));

    count = new QSpinBox(this);
    count->setObjectName(QStringLiteral("count"));
    count->setRange(1, Generator_choices::max_count);
    count->setValue(start.count);

    shape = new QComboBox(this);
    shape->setObjectName(QStringLiteral("shape"));
    shape->addItem(tr("Uniform disc"));
    shape->addItem(tr("Normal scatter"));
    shape->setCurrentIndex(int(start.shape));

    spread_ratio = new QDoubleSpinBox(this);
    spread_ratio->setObjectName(QStringLiteral("spread ratio"));
    spread_ratio->setRange(1.0, Generator_choices::max_spread_ratio);
    spread_ratio->setDecimals(2);
    spread_ratio->setValue(start.spread_ratio);
    spread_ratio->setToolTip(tr("The spread along the long axis over the spread across it"));

    angle = new QDoubleSpinBox(this);
    angle->setObjectName(QStringLiteral("angle"));
    angle->setRange(-90.0, 90.0);
    angle->setDecimals(1);
    angle->setSuffix(QStringLiteral("\u00b0"));
    angle->setValue(start.angle_degrees);
    angle->setToolTip(tr("The long axis's angle to the x axis"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    const Seed_field seed_field(this, start.seed, tr("The same seed and choices make the same points again"), ok);
    seed = seed_field.edit;

    auto* form = new QFormLayout(this);
    form->addRow(tr("&Number of points:"), count);
    form->addRow(tr("&Shape:"), shape);
    form->addRow(tr("Spread &ratio:"), spread_ratio);
    form->addRow(tr("&Angle:"), angle);
    // The label's key reaches the field in its row, which is no widget.
    auto* seed_label = new QLabel(tr("S&eed:"), this);
    seed_label->setBuddy(seed_field.edit);
    form->addRow(seed_label, seed_field.row);
    form->addRow(seed_field.error);
    if (last_seed) {
        auto* last = new QLabel(QString::number(*last_seed), this);
        last->setObjectName(QStringLiteral("last seed"));
        last->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(tr("Last points' seed:"), last);
    }
    form->addRow(buttons);
}

Generator_choices Generator_dialog::choices() const
{
    Generator_choices c;
    c.count = count->value();
    c.shape = Generator_choices::Shape(shape->currentIndex());
    c.spread_ratio = spread_ratio->value();
    c.angle_degrees = angle->value();
    c.seed = parse_seed(seed->text()).value_or(start_seed);
    return c;
}
