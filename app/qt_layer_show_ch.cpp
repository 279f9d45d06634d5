#include "app/qt_layer_show_ch.h"

#include "app/fit_model_choice.h"
#include "app/point_extras.h"
#include "app/store_cache.h"
#include "canvas/qt_widget_output.h"

#include <QTimer>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Seconds since the process started, from the kernel's clock of the time
// since boot and the process's start on it (to a clock tick).
double seconds_since_start()
{
    std::ifstream stat("/proc/self/stat");
    std::string field;
    std::getline(stat, field, ')'); // past the command's name, which may hold blanks
    for (int i = 3; i <= 22 && stat >> field;)
        ++i;
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    const double started = std::strtod(field.c_str(), nullptr) / double(::sysconf(_SC_CLK_TCK));
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9 - started;
}

// For timing Open: with PCA_DEMO_FIRST_FRAME set, the first frame that
// shows points tells standard error how long after the start of the
// process it was drawn, once the paint that drew it has ended (its picture
// handed to the window system); set to "exit", the program then ends at
// once, so that the time of a whole process is the time to its first frame.
void tell_first_frame(std::size_t points)
{
    static bool told = false;
    if (told || points == 0)
        return;
    told = true;
    const QByteArray how = qgetenv("PCA_DEMO_FIRST_FRAME");
    if (how.isEmpty())
        return;
    QTimer::singleShot(0, [points, leave = how == "exit"] {
        std::fprintf(stderr, "first frame: %zu points, %.3f s after the start\n", points, seconds_since_start());
        std::fflush(stderr);
        if (leave)
            std::_Exit(0);
    });
}

} // namespace

const VELK::Line_2<Rep>& Qt_layer_show_ch::fitted_line() { return Store_cache::shared().statistics().line; }

std::optional<VELK::Line_2<Rep>> Qt_layer_show_ch::red_line()
{
    const Model_choice choice = current_model_choice();
    // The orthogonal line as it always was, to the bit.
    if (choice.model == VELK::Fit_model::orthogonal)
        return point_store.size() > 1 ? std::optional(fitted_line()) : std::nullopt;
    return model_line(Store_cache::shared().model_fit(choice));
}

void Qt_layer_show_ch::draw()
{
    VELK::Qt_widget& canvas = *widget;
    // One repaint for the whole batch, not one per point.
    canvas.lock();
    canvas << VELK::PointSize(3) << VELK::BLUE;
    if (Store_cache::shared().points()) {
        draw_copy(canvas);
    } else {
        kept = false;
        kept_picture = QImage();
        VELK::draw_points(canvas, point_store.begin(), point_store.end(), point_store.size());
        drawn = point_store.size();
    }
    // After the kept picture was taken, so that it holds the points in the
    // fit alone, and in the drawing state the next draw starts from.
    draw_excluded(canvas);
    // Drawn after the points, so the line lies on top of them.
    canvas << VELK::RED;
    if (const std::optional<VELK::Line_2<Rep>> line = red_line())
        canvas << *line;
    canvas.unlock();
    tell_first_frame(drawn);
}

void Qt_layer_show_ch::draw_copy(VELK::Qt_widget& canvas)
{
    Store_cache& cache = Store_cache::shared();
    const std::vector<Plain_point>& copy = *cache.points();
    const VELK::Qt_widget::Picture_key key = canvas.picture_key();
    // The marks are of one colour and cover what lies under them, so the
    // kept picture with the new marks over it is the picture of all of
    // them: the same pixels as drawing them all.
    const bool plain = canvas.picture_plain();
    std::size_t from = 0;
    if (kept && plain && cache.rewrites() == kept_rewrites && key == kept_key && copy.size() >= kept_count
        && canvas.restore_picture(kept_picture))
        from = kept_count;
    VELK::draw_points(canvas, copy.begin() + std::ptrdiff_t(from), copy.end(), copy.size() - from);
    drawn = copy.size() - from;
    // Kept only when the points were drawn onto the background alone.
    kept = plain && canvas.keep_picture(kept_picture);
    kept_count = copy.size();
    kept_rewrites = cache.rewrites();
    kept_key = key;
}

void Qt_layer_show_ch::draw_excluded(VELK::Qt_widget& canvas)
{
    if (excluded_points.empty())
        return;
    const VELK::PointStyle style = canvas.get_point_style();
    const unsigned int size = canvas.get_point_size();
    const QColor colour = canvas.color();
    canvas << VELK::CIRCLE << VELK::PointSize(excluded_point_size)
           << VELK::Color(excluded_grey, excluded_grey, excluded_grey);
    for (const Excluded_point& e : excluded_points)
        canvas.draw_point_mark(canvas.x_pixel(e.p.x()), canvas.y_pixel(e.p.y()));
    canvas << style << VELK::PointSize(size);
    canvas.setColor(colour);
}
