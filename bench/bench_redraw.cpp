// A redraw of the demonstration's canvas: 500 by 500 pixels, the display
// layer attached, N points of the point store in the unit disc, each drawn
// as a blue disc of 3 pixels with a pen 2 wide, the fitted line in red, and
// the copy of the pixmap to the screen. Every pan and zoom costs one.
//
// - BM_Redraw/N: the canvas as it is, the marks written straight into the
//   pixmap's image; the store unchanged from one redraw to the next, as in
//   a pan or a zoom, so its fitted line, and from the drawing threads' size
//   on the copy of its points, are kept; every point drawn again, as after
//   a pan or a zoom (the display layer's kept picture forgotten).
// - BM_RedrawPerPointEllipse/N: the same points, the same fit and line, with
//   one painter drawEllipse per point: the reference.
// - BM_RedrawHiDpi/N: BM_Redraw on a canvas of device pixel ratio 2, as on a
//   screen of scale factor 2: four times the pixels.
// - BM_RedrawOneThread/N: BM_Redraw without the drawing threads, and so
//   without the copy of the points: the list itself, on one thread.
// - BM_RedrawList/N: BM_Redraw without the copy of the points: the drawing
//   threads light the list's parts while this thread walks it.
// - BM_RedrawAfterChange/N: BM_Redraw with the store changed before each
//   redraw, as after a click: nothing kept from the last one, neither the
//   fit nor the copy of the points.
// - BM_EditRedraw/N: one clicked point appended through the undo stack,
//   then the redraw a window does: the copy and the fit's numbers follow
//   the append (app/store_cache.h), the numbers read in one pass of the copy,
//   and the new point drawn onto the picture of the others the display
//   layer kept.
// - BM_DragRedraw/N: one step of a drag of the middle point with Move
//   Point, then the redraw: the copy follows the move in place, every
//   point is drawn again and the numbers worked out anew. One a pointer's
//   move.
// - BM_StoreWalk/N: the floor, a bare loop summing x and y over the point
//   store; a redraw cannot read the points faster.
#include "app/point_edit.h"
#include "app/point_store.h"
#include "app/store_cache.h"
#include "bench/store_walk.h"
#include "app/qt_layer_show_ch.h"
#include "canvas/point_stamp.h"
#include "canvas/qt_widget.h"
#include "canvas/qt_widget_output.h"
#include "kernel/disc_point_generator.h"
#include "kernel/line_2.h"
#include "kernel/linear_least_squares_fitting_2.h"
#include "kernel/random_source.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBackingStore>
#include <QFile>
#include <QScreen>
#include <QTemporaryFile>
#include <QUndoStack>

#include <cstdlib>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

namespace {

// One application for all the benchmarks, on the offscreen platform unless
// the caller chose another, with two screens: one of scale factor 1 and,
// to its right, one of scale factor 2, where a canvas draws as on a
// high-resolution monitor. It is never destroyed: the benchmark library
// owns main, and an application torn down among the static destructors
// would outlive parts of the toolkit it needs.
QApplication& application()
{
    static int argc = 1;
    static char name[] = "pca_bench";
    static char* argv[] = {name, nullptr};
    static QTemporaryFile screens;
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            QByteArray platform = "offscreen";
            if (screens.open()) {
                screens.write(R"({"screens": [
                    {"name": "plain", "x": 0, "y": 0, "width": 1600, "height": 1200},
                    {"name": "double", "x": 1600, "y": 0, "width": 1600, "height": 1200}]})");
                screens.flush();
                platform += ":configfile=" + QFile::encodeName(screens.fileName());
                // The second screen's factor as the toolkit's own scaling
                // gives it, as on a high-resolution monitor: the window's
                // backing store then has twice the pixels each way, and the
                // pixmap goes to it one to one. A ratio set in the screen's
                // description alone leaves the offscreen backing store at
                // one pixel a logical pixel, and the copy scales down.
                if (qEnvironmentVariableIsEmpty("QT_SCREEN_SCALE_FACTORS"))
                    qputenv("QT_SCREEN_SCALE_FACTORS", "plain=1;double=2");
            }
            qputenv("QT_QPA_PLATFORM", platform);
        }
        return new QApplication(argc, argv);
    }();
    return *app;
}

// The screen of that scale factor, or nullptr.
QScreen* screen_of_ratio(qreal ratio)
{
    for (QScreen* s : QGuiApplication::screens())
        if (s->devicePixelRatio() == ratio)
            return s;
    return nullptr;
}

// The point store holding n points drawn as "Generate points" draws them.
// Each size is made once and kept aside while another is in the store: a
// list made anew from freed memory would lie scattered, and every
// benchmark of one size walks the very same nodes.
void fill_point_store(std::size_t n)
{
    static std::map<std::size_t, Point_list> kept;
    if (point_store.size() == n)
        return;
    kept[point_store.size()].swap(point_store);
    Point_list& points = kept[n];
    if (points.size() != n) {
        points.clear();
        std::srand(1);
        VELK::Disc_point_generator<Rep> generator(1.0, VELK::default_random_source);
        for (std::size_t i = 0; i < n; ++i)
            points.push_back(*generator++);
    }
    point_store.swap(points);
}

// The display layer's drawing with one painter call per point: what every
// point cost before the marks were written directly.
class Per_point_ellipse_layer : public VELK::Qt_widget_layer {
public:
    void draw() override
    {
        VELK::Qt_widget& canvas = *widget;
        canvas.lock();
        canvas << VELK::PointSize(3) << VELK::BLUE;
        QPainter& painter = canvas.get_painter();
        for (const Point& p : point_store)
            VELK::paint_point_mark(painter, VELK::DISC, 3, canvas.x_pixel(p.x()), canvas.y_pixel(p.y()));
        canvas << VELK::RED;
        if (point_store.size() > 1) {
            VELK::Line_2<Rep> line;
            VELK::linear_least_squares_fitting_2(point_store.begin(), point_store.end(), line);
            canvas << line;
        }
        canvas.unlock();
    }
};

// A shown canvas set up as the main window sets up its own, on a screen of
// scale factor `ratio` when there is one.
std::unique_ptr<VELK::Qt_widget> shown_canvas(VELK::Qt_widget_layer& layer, qreal ratio = 1)
{
    application();
    auto canvas = std::make_unique<VELK::Qt_widget>();
    if (QScreen* screen = screen_of_ratio(ratio)) {
        canvas->setScreen(screen);
        canvas->move(screen->geometry().topLeft() + QPoint(50, 50));
    }
    canvas->resize(500, 500);
    canvas->show();
    QCoreApplication::processEvents();
    *canvas << VELK::LineWidth(2) << VELK::BackgroundColor(VELK::WHITE);
    canvas->set_window(-1, 1, -1, 1);
    canvas->attach(&layer);
    return canvas;
}

// What each redraw of redraw_benchmark follows: nothing, the store
// changed behind the steps' back (nothing derived can be kept), one point
// appended as a click appends it, or one step of a drag of a point.
enum class Before { nothing, any_change, append, drag };

template <class Layer>
void redraw_benchmark(benchmark::State& state, qreal ratio = 1, Before before = Before::nothing)
{
    const auto n = std::size_t(state.range(0));
    fill_point_store(n);
    Layer layer;
    const auto canvas = shown_canvas(layer, ratio);
    // Without a screen of that ratio, the canvas's pixmap still gets it,
    // and the copy to the screen scales it.
    if (canvas->devicePixelRatioF() != ratio) {
        canvas->set_pixel_ratio(ratio);
        state.SetLabel("pixmap of ratio " + std::to_string(ratio) + " on a screen of ratio "
                       + std::to_string(canvas->devicePixelRatioF()));
    } else if (QBackingStore* store = canvas->backingStore();
               store && store->paintDevice() && store->paintDevice()->devicePixelRatio() != ratio) {
        state.SetLabel("a screen of ratio " + std::to_string(ratio) + " with a backing store of ratio "
                       + std::to_string(store->paintDevice()->devicePixelRatio()));
    }
    if (!canvas->isVisible() || canvas->size() != QSize(500, 500)) {
        state.SkipWithError("the canvas is not shown at 500 by 500");
        return;
    }
    canvas->redraw();
    const std::size_t copies = Store_cache::shared().copies();
    const int drag = point_edit::new_drag();
    double x = 0;
    for (auto _ : state) {
        if (before == Before::any_change)
            ++change_count;
        else if (before == Before::append)
            point_edit::add_point(Point(x, 0.5));
        else if (before == Before::drag)
            point_edit::move_point(n / 2, Point(x, 0.5), drag);
        else if constexpr (std::is_same_v<Layer, Qt_layer_show_ch>)
            layer.forget_picture();
        canvas->redraw();
        benchmark::ClobberMemory();
        x = x < 0.9 ? x + 1e-4 : -0.9;
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(n));
    if (before == Before::drag)
        point_undo_stack().undo();
    if (before == Before::append || before == Before::drag) {
        // The copy was never made anew from the list.
        state.counters["copies"] = double(Store_cache::shared().copies() - copies);
        point_edit::forget_steps();
        point_store.resize(n);
    }
}

void BM_Redraw(benchmark::State& state) { redraw_benchmark<Qt_layer_show_ch>(state); }
void BM_RedrawHiDpi(benchmark::State& state) { redraw_benchmark<Qt_layer_show_ch>(state, 2); }
// BM_Redraw on the caller's thread alone: where the threads start to pay.
void BM_RedrawOneThread(benchmark::State& state)
{
    const std::size_t before = VELK::Qt_widget::Point_batch::threads_from();
    const std::size_t copy_before = Store_cache::shared().copy_from();
    VELK::Qt_widget::Point_batch::set_threads_from(0);
    Store_cache::shared().set_copy_from(std::size_t(-1));
    redraw_benchmark<Qt_layer_show_ch>(state);
    VELK::Qt_widget::Point_batch::set_threads_from(before);
    Store_cache::shared().set_copy_from(copy_before);
}

// BM_Redraw from the list itself, on the drawing threads.
void BM_RedrawList(benchmark::State& state)
{
    const std::size_t copy_before = Store_cache::shared().copy_from();
    Store_cache::shared().set_copy_from(std::size_t(-1));
    redraw_benchmark<Qt_layer_show_ch>(state);
    Store_cache::shared().set_copy_from(copy_before);
}

void BM_RedrawAfterChange(benchmark::State& state) { redraw_benchmark<Qt_layer_show_ch>(state, 1, Before::any_change); }

void BM_EditRedraw(benchmark::State& state) { redraw_benchmark<Qt_layer_show_ch>(state, 1, Before::append); }
void BM_DragRedraw(benchmark::State& state) { redraw_benchmark<Qt_layer_show_ch>(state, 1, Before::drag); }

void BM_StoreWalk(benchmark::State& state)
{
    const auto n = std::size_t(state.range(0));
    fill_point_store(n);
    for (auto _ : state)
        walk_point_store();
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(n));
}
void BM_RedrawPerPointEllipse(benchmark::State& state) { redraw_benchmark<Per_point_ellipse_layer>(state); }

} // namespace

BENCHMARK(BM_StoreWalk)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Redraw)->Arg(1000)->Arg(100000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawHiDpi)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawList)->Arg(300000)->Arg(1000000)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawAfterChange)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragRedraw)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditRedraw)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawOneThread)->Arg(100000)->Arg(300000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedrawPerPointEllipse)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
