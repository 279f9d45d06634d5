#pragma once
// "Generate points...": a small dialog that asks how many points to add,
// in which shape (the uniform disc of "Generate points", or a normal
// scatter), how much longer the cloud is than wide, and at what angle its
// long axis lies, and from which seed; and the generation of such points.
// The same seed and choices give the same points, so a cloud can be made again.
#include "app/point_store.h"

#include <QDialog>

#include <cstdint>
#include <list>
#include <optional>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

struct Generator_choices {
    enum Shape { uniform_disc = 0, normal_scatter = 1 };

    int count = 200;
    Shape shape = uniform_disc;
    // The spread along the long axis over the spread across it, 1 or more.
    double spread_ratio = 1.0;
    // The long axis's angle to the x axis, in degrees, -90 to 90.
    double angle_degrees = 0.0;
    // The seed of the draws: the same one gives the same points.
    std::uint64_t seed = 0;

    // The limits the dialog offers, and that generate_points holds to
    // whatever it is given.
    static constexpr int max_count = 1000000;
    static constexpr double max_spread_ratio = 1000.0;
};

// count points of the chosen shape, centred at the origin and inside the
// unit disc (the normal scatter's long axis has a standard deviation of
// 1/3, so nearly all of it is). Choices outside the limits are brought
// inside them.
// They are drawn from choices.seed alone: a stream of their own (not the
// library's random source, whose draws other code shares), with the same
// points for the same seed and choices on every run.
Point_list generate_points(const Generator_choices& choices);

class Generator_dialog : public QDialog {
    Q_OBJECT
public:
    // Offers start's choices and its seed; last_seed, when given, is shown
    // as the seed of the points made last, to be typed in again.
    explicit Generator_dialog(const Generator_choices& start, QWidget* parent = nullptr,
                              std::optional<std::uint64_t> last_seed = std::nullopt);

    // What was chosen; the seed is start's while the field holds no seed
    // (OK is then disabled, and the dialog says why).
    Generator_choices choices() const;

private:
    std::uint64_t start_seed = 0;
    QSpinBox* count = nullptr;
    QComboBox* shape = nullptr;
    QDoubleSpinBox* spread_ratio = nullptr;
    QDoubleSpinBox* angle = nullptr;
    QLineEdit* seed = nullptr;
    QPushButton* ok = nullptr;
};
