/*
 * Small value types carry drawing settings into a canvas through <<, where the wrapper's type, not
 * its number, tells a line width from a point size.
 */
#pragma once
// The canvas's colour value, point styles and stream manipulators.
#include <QColor>

namespace VELK {

// Red, green, blue and a fourth byte that the canvas never reads.
struct Color {
    unsigned char r = 0, g = 0, b = 0, a = 120;

    constexpr Color() = default;
    constexpr Color(unsigned char r_, unsigned char g_, unsigned char b_, unsigned char a_ = 120)
        : r(r_), g(g_), b(b_), a(a_)
    {
    }

    constexpr unsigned char red() const { return r; }
    constexpr unsigned char green() const { return g; }
    constexpr unsigned char blue() const { return b; }

    // Leaves out a, so QColor takes its default alpha of 255: BLUE, whose a is 120, still comes
    // out fully opaque.
    QColor to_qcolor() const { return QColor(r, g, b); }
};

constexpr Color BLACK(0, 0, 0);
constexpr Color WHITE(255, 255, 255);
constexpr Color GRAY(100, 100, 100);
constexpr Color GREEN(0, 255, 0);
constexpr Color DARK_BLUE(10, 0, 100);
constexpr Color BLUE(0, 0, 255);
constexpr Color MAGENTA(255, 0, 255);
constexpr Color PURPLE(100, 0, 70);
constexpr Color RED(255, 0, 0);
constexpr Color ORANGE(235, 150, 0);
constexpr Color YELLOW(255, 255, 0);

// Unscoped, so a style converts to int without a cast; an int needs a cast to become a style.
enum PointStyle : int { PIXEL = 0, CROSS = 1, PLUS = 2, CIRCLE = 3, DISC = 4, SQUARE = 5, FILLED_SQUARE = 6 };

struct LineWidth {
    explicit LineWidth(int w) : width(w) {}
    int width;
};

struct PointSize {
    explicit PointSize(unsigned int s) : size(s) {}
    unsigned int size;
};

// Keeps its own copy of the colour, so building it from a temporary Color is fine.
struct BackgroundColor {
    explicit BackgroundColor(const Color& c) : color(c) {}
    Color color;
};

} // namespace VELK
