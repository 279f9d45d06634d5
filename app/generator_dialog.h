#pragma once
// "Generate points...": a small dialog that asks how many points to add,
// in which shape (the uniform disc of "Generate points", or a normal
// scatter), how much longer the cloud is than wide, and at what angle its
// long axis lies; and the generation of such points.
#include "app/point_store.h"
#include "kernel/random_source.h"

#include <QDialog>

#include <list>

class QComboBox;
class QDoubleSpinBox;
class QSpinBox;

struct Generator_choices {
    enum Shape { uniform_disc = 0, normal_scatter = 1 };

    int count = 200;
    Shape shape = uniform_disc;
    // The spread along the long axis over the spread across it, 1 or more.
    double spread_ratio = 1.0;
    // The long axis's angle to the x axis, in degrees, -90 to 90.
    double angle_degrees = 0.0;

    // The limits the dialog offers, and that generate_points holds to
    // whatever it is given.
    static constexpr int max_count = 1000000;
    static constexpr double max_spread_ratio = 1000.0;
};

// count points of the chosen shape, centred at the origin and inside the
// unit disc (the normal scatter's long axis has a standard deviation of
// 1/3, so nearly all of it is). Choices outside the limits are brought
// inside them.
std::list<Point> generate_points(const Generator_choices& choices, VELK::Random_source& source);

class Generator_dialog : public QDialog {
    Q_OBJECT
public:
    explicit Generator_dialog(const Generator_choices& start, QWidget* parent = nullptr);

    Generator_choices choices() const;

private:
    QSpinBox* count = nullptr;
    QComboBox* shape = nullptr;
    QDoubleSpinBox* spread_ratio = nullptr;
    QDoubleSpinBox* angle = nullptr;
};
