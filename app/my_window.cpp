#include "app/my_window.h"

#include "app/generator_dialog.h"
#include "app/fit_panel.h"
#include "app/icons.h"
#include "app/point_edit.h"
#include "app/point_store.h"
#include "app/program_files.h"
#include "app/settings.h"
#include "app/tools_toolbar.h"
#include "canvas/qt_widget.h"
#include "help_viewer/qt_help_window.h"
#include "kernel/disc_point_generator.h"
#include "kernel/random_source.h"
#include "navigation/qt_widget_standard_toolbar.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QStatusBar>
#include <QTimer>
#include <QUndoStack>

#include <algorithm>
#include <list>
#include <utility>

namespace {

// Ends the event loop when the window it watches is closed.
class Quit_on_close : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Close)
            QCoreApplication::quit();
        return QObject::eventFilter(watched, e);
    }
};

} // namespace

MyWindow::MyWindow(int w, int h) : QMainWindow(nullptr, Qt::Window)
{
    canvas = new VELK::Qt_widget(this);
    setCentralWidget(canvas);

    QTimer* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &MyWindow::timer_done);
    timer->start(200);
    // A change shows at once: the first change of a burst asks for a
    // redraw on the next turn of the event loop, which shows them all. The
    // timer stays as the sure way.
    connect(&Point_store_notifier::instance(), &Point_store_notifier::changed, this, &MyWindow::check_soon);

    create_menus();

    // The navigation toolbar comes before the first view is set, so its
    // history holds that view; it stands left of the tools toolbar.
    standard_toolbar = new VELK::Qt_widget_standard_toolbar(canvas, this, "ST");
    tools_toolbar = new Tools_toolbar(canvas, this);

    *canvas << VELK::LineWidth(2) << VELK::BackgroundColor(VELK::WHITE);
    // Wide enough for both toolbars in their one row, so that no tool hides
    // behind the toolbar's extension button.
    const int toolbar_row = standard_toolbar->sizeHint().width() + tools_toolbar->sizeHint().width();
    resize(std::max(w, toolbar_row), h);
    canvas->set_window(-1, 1, -1, 1);
    canvas->setMouseTracking(true);
    connect(canvas, SIGNAL(new_velk_object(VELK::Object)), this, SLOT(get_new_object(VELK::Object)));
    seen_change_count = 0;
    // The fit's overlays lie under the points.
    fit_overlays.attach_to(*canvas);
    canvas->attach(&display_layer);
    show_fit(VELK::fit_statistics_2(point_store.begin(), point_store.end()));
}

MyWindow::~MyWindow() = default;

void MyWindow::create_menus()
{
    QMenu* file = new QMenu(QStringLiteral("&File"), this);
    menuBar()->addMenu(file);
    file->addAction(QStringLiteral("&New"), QKeySequence(Qt::CTRL | Qt::Key_N), this, &MyWindow::new_instance);
    file->addAction(QStringLiteral("New &Window"), QKeySequence(Qt::CTRL | Qt::Key_W), this, &MyWindow::new_window);
    file->addSeparator();
    file->addAction(QStringLiteral("Print"), QKeySequence(Qt::CTRL | Qt::Key_P), canvas, &VELK::Qt_widget::print_to_ps);
    file->addSeparator();
    file->addAction(QStringLiteral("&Close"), QKeySequence(Qt::CTRL | Qt::Key_X), this, &QWidget::close);
    file->addAction(QStringLiteral("&Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q), qApp, &QApplication::closeAllWindows);

    // Undo and redo of the shared point store: the entries name the step
    // ("&Undo Generate points") and are enabled exactly when there is one.
    QMenu* edit = new QMenu(QStringLiteral("&Edit"), this);
    menuBar()->addMenu(edit);
    QAction* undo = point_undo_stack().createUndoAction(edit, QStringLiteral("&Undo"));
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    edit->addAction(undo);
    QAction* redo = point_undo_stack().createRedoAction(edit, QStringLiteral("&Redo"));
    redo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    edit->addAction(redo);

    QMenu* draw = new QMenu(QStringLiteral("&Draw"), this);
    menuBar()->addMenu(draw);
    draw->addAction(QStringLiteral("&Generate points"), QKeySequence(Qt::CTRL | Qt::Key_G), this, &MyWindow::gen_points);
    draw->addAction(QStringLiteral("Generate points..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G), this,
                    &MyWindow::gen_points_with_choices);

    // "&Fit Panel" and the fit's overlays first, then the drawing's toggles.
    QMenu* view = create_view_menu();
    QAction* smooth = view->addAction(QStringLiteral("&Smooth Lines"));
    smooth->setObjectName(QStringLiteral("smooth_lines"));
    smooth->setCheckable(true);
    smooth->setChecked(true);
    canvas->set_smooth_lines(true);
    connect(smooth, &QAction::toggled, this, [this](bool on) {
        canvas->set_smooth_lines(on);
        canvas->redraw();
    });
    persist_checkable(smooth, QStringLiteral("view/smooth_lines"));

    QMenu* help = new QMenu(QStringLiteral("&Help"), this);
    menuBar()->addMenu(help);
    help->addAction(QStringLiteral("How To"), QKeySequence(Qt::Key_F1), this, &MyWindow::howto);
    help->addSeparator();
    help->addAction(QStringLiteral("&About"), QKeySequence(Qt::CTRL | Qt::Key_A), this, &MyWindow::about);
    help->addAction(QStringLiteral("About &Qt"), this, &MyWindow::aboutQt);
}

QMenu* MyWindow::create_view_menu()
{
    // The fit panel starts closed, so the window first looks as it always
    // did; the summary at the status bar's right end leaves its left to the
    // pointer's coordinates.
    fit_panel = new Fit_panel(this);
    addDockWidget(Qt::RightDockWidgetArea, fit_panel);
    fit_panel->hide();
    fit_summary = new QLabel(this);
    fit_summary->setObjectName(QStringLiteral("fit summary"));
    statusBar()->addPermanentWidget(fit_summary);
    fit_overlays.statistics.on_update = [this](const Fit_stats& s) { show_fit(s); };

    QMenu* view = new QMenu(QStringLiteral("&View"), this);
    menuBar()->addMenu(view);
    QAction* panel = fit_panel->toggleViewAction();
    panel->setText(QStringLiteral("&Fit Panel"));
    panel->setShortcut(QKeySequence(Qt::Key_F2));
    view->addAction(panel);
    // The dock takes its place from the canvas; the window grows by as much
    // (and gives it back when the panel closes), so the canvas keeps its size.
    connect(panel, &QAction::toggled, this, [this] {
        const int width = canvas->width();
        QMetaObject::invokeMethod(this, [this, width] { keep_canvas_width(width); }, Qt::QueuedConnection);
    });

    // The overlays are off on the first run and come back as they were
    // left; the panel always starts closed.
    const auto overlay = [this, view](const QString& text, Fit_overlay_layer& layer, const char* key) {
        QAction* a = view->addAction(text);
        a->setCheckable(true);
        a->setChecked(layer.is_shown());
        connect(a, &QAction::toggled, this, [this, &layer](bool on) {
            layer.set_shown(on);
            canvas->redraw();
        });
        persist_checkable(a, QString::fromLatin1(key));
    };
    overlay(QStringLiteral("Show &Residuals"), fit_overlays.residuals, "view/show_residuals");
    overlay(QStringLiteral("Show &Ordinary Regression"), fit_overlays.ordinary, "view/show_ordinary_regression");
    overlay(QStringLiteral("Show Spread &Ellipse"), fit_overlays.ellipse, "view/show_spread_ellipse");
    overlay(QStringLiteral("Show &Axes"), fit_overlays.axes, "view/show_axes");
    return view;
}

void MyWindow::show_fit(const Fit_stats& s)
{
    fit_summary->setText(fit_summary_text(s));
    const bool residuals_left_out = fit_overlays.residuals.is_shown() && s.n > Residuals_layer::max_points;
    fit_panel->show_statistics(s, residuals_left_out ? Residuals_layer::too_many_note() : QString());
}

void MyWindow::keep_canvas_width(int canvas_width)
{
    if (fit_panel->isFloating() || isMaximized() || isFullScreen())
        return;
    if (QLayout* l = layout())
        l->activate();
    const int change = canvas_width - canvas->width();
    if (change != 0)
        resize(width() + change, height());
}

void MyWindow::new_instance()
{
    canvas->lock();
    // Emptying an empty store is no step to undo, but the windows still
    // redraw as after any "New".
    if (!point_edit::replace_points({}, point_edit::new_name))
        ++change_count;
    canvas->clear_history();
    canvas->set_window(-1.1, 1.1, -1.1, 1.1);
    canvas->unlock();
}

void MyWindow::get_new_object(VELK::Object obj)
{
    Point p;
    if (VELK::assign(p, obj))
        point_edit::add_point(p);
}

void MyWindow::about()
{
    QMessageBox::about(this, demo_title,
                       QStringLiteral("This is a demo for linear least squares fitting\n"
                                      "Copyright (c) 2026 the Principal Component Analysis authors"));
}

void MyWindow::aboutQt() { QMessageBox::aboutQt(this, demo_title); }

void MyWindow::howto()
{
    // The pages are found wherever the program was started from.
    const Help_location where = help_location();
    auto* help = new VELK::Qt_help_window(where.home, where.search_path, nullptr, "help viewer");
    help->resize(400, 400);
    help->setWindowTitle(QStringLiteral("Demo HowTo"));
    help->show();
}

void MyWindow::new_window()
{
    // Nothing shows a closed further window again: it goes when closed, or
    // when the event loop ends, before the application object.
    MyWindow* other = new MyWindow(500, 500);
    other->setAttribute(Qt::WA_DeleteOnClose);
    connect(qApp, &QCoreApplication::aboutToQuit, other, [other] { delete other; });
    other->setWindowTitle(QStringLiteral("Layer"));
    other->canvas->clear_history();
    other->canvas->set_window(-1.1, 1.1, -1.1, 1.1);
    other->show();
    ++change_count;
}

void MyWindow::check_soon()
{
    if (check_pending || seen_change_count == change_count)
        return;
    check_pending = true;
    QTimer::singleShot(0, this, [this] {
        check_pending = false;
        timer_done();
    });
}

void MyWindow::timer_done()
{
    if (seen_change_count != change_count) {
        canvas->redraw();
        seen_change_count = change_count;
    }
}

void MyWindow::gen_points()
{
    canvas->clear_history();
    canvas->set_window(-1.1, 1.1, -1.1, 1.1);
    VELK::Disc_point_generator<Rep> g(1.0, VELK::default_random_source);
    std::list<Point> points;
    for (int i = 0; i < 200; ++i)
        points.push_back(*g++);
    point_edit::add_points(std::move(points), point_edit::generate_name);
}

void MyWindow::gen_points_with_choices()
{
    // The dialog offers what was chosen last time, in any window.
    static Generator_choices last;
    Generator_dialog dialog(last, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    last = dialog.choices();
    // As "Generate points": this window's view starts over on the unit
    // disc the points lie in.
    canvas->clear_history();
    canvas->set_window(-1.1, 1.1, -1.1, 1.1);
    point_edit::add_points(generate_points(last, VELK::default_random_source), point_edit::generate_name);
}

void show_as_first_window(MyWindow& window)
{
    window.installEventFilter(new Quit_on_close(&window));
    window.setWindowTitle(demo_title);
    window.setMouseTracking(true);
    window.setWindowIcon(QPixmap(app_icon));
    window.show();
}
