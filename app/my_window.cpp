#include "app/my_window.h"

#include "app/canvas_accessibility.h"
#include "app/generator_dialog.h"
#include "app/fit_menu.h"
#include "app/export_dialog.h"
#include "app/fit_panel.h"
#include "app/fit_panel_level.h"
#include "app/fit_summary_label.h"
#include "app/fit_summary_model.h"
#include "app/icons.h"
#include "app/picture_export.h"
#include "app/point_document.h"
#include "app/point_edit.h"
#include "app/point_file_io.h"
#include "app/point_extras.h"
#include "app/point_store.h"
#include "app/point_tools_exclude.h"
#include "app/program_files.h"
#include "app/settings.h"
#include "app/store_cache.h"
#include "app/tools_menu.h"
#include "app/tools_toolbar.h"
#include "app/view_all_box.h"
#include "canvas/qt_widget.h"
#include "help_viewer/qt_help_window.h"
#include "kernel/bootstrap_angle.h"
#include "kernel/centroid.h"
#include "kernel/disc_point_generator.h"
#include "kernel/random_source.h"
#include "navigation/qt_widget_standard_toolbar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImage>
#include <QMimeData>
#include <QUrl>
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
#include <QToolButton>
#include <QUndoStack>

#include <algorithm>
#include <cmath>
#include <list>
#include <utility>

namespace {

// Set by "Quit" once the question was answered, so that closing the first
// window on the way out does not ask again.
bool quitting = false;

// Ends the event loop when the window it watches is closed, once changed
// points were saved or may be lost; a cancelled question keeps the window.
class Quit_on_close : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Close) {
            if (!quitting && !Point_document::instance().confirm_discard(static_cast<QWidget*>(watched))) {
                e->ignore();
                return true;
            }
            QCoreApplication::quit();
        }
        return QObject::eventFilter(watched, e);
    }
};

// Asks about changed points once, then closes every window.
void quit_all(QWidget* parent)
{
    if (!Point_document::instance().confirm_discard(parent))
        return;
    quitting = true;
    QApplication::closeAllWindows();
    quitting = false;
}

const QString include_all_name = QStringLiteral(QT_TRANSLATE_NOOP("point_edit", "Include All Points"));

} // namespace

MyWindow::MyWindow(int w, int h) : QMainWindow(nullptr, Qt::Window)
{
    canvas = new VELK::Qt_widget(this);
    setCentralWidget(canvas);
    // The caption, with the place of the mark of unsaved points; the first
    // window and those of "New Window" set their own.
    setWindowTitle(demo_title + QStringLiteral("[*]"));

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
    connect_exclude_entries();
    // Every tool and move of the view in a menu, with its keys.
    new Tools_menu(*this, *standard_toolbar, *tools_toolbar);
    // View All shows the store's points and those left out of the fit; the
    // library does not know them.
    standard_toolbar->set_points_box(view_all_box);
    // Points wider than any view are shown around their centroid, which
    // their line passes through.
    standard_toolbar->set_points_centre([]() -> std::optional<VELK::World_point> {
        if (point_store.empty())
            return std::nullopt;
        const Point c = VELK::centroid(point_store.begin(), point_store.end());
        return VELK::World_point{c.x(), c.y()};
    });
    // The canvas takes the focus, so that + and -, the arrow keys and Home
    // reach it; the tools' keys and every shortcut still work.
    canvas->setFocusPolicy(Qt::StrongFocus);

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
    show_fit(Store_cache::shared().statistics());

    setAcceptDrops(true);
    connect(&Point_document::instance(), &Point_document::changed, this, &MyWindow::update_title);
}

MyWindow::~MyWindow()
{
    // The dock is hidden while the widgets go, after this window's own
    // members: its toggle must no longer reach them.
    if (fit_panel)
        disconnect(fit_panel->toggleViewAction(), nullptr, this, nullptr);
}

void MyWindow::create_menus()
{
    QMenu* file = new QMenu(tr("&File"), this);
    menuBar()->addMenu(file);
    file->addAction(tr("&New"), QKeySequence(Qt::CTRL | Qt::Key_N), this, &MyWindow::new_instance);
    file->addAction(tr("New &Window"), QKeySequence(Qt::CTRL | Qt::Key_W), this, &MyWindow::new_window);
    add_file_entries(file);
    file->addSeparator();
    file->addAction(tr("Print"), QKeySequence(Qt::CTRL | Qt::Key_P), canvas, &VELK::Qt_widget::print_to_ps);
    file->addSeparator();
    file->addAction(tr("&Close"), QKeySequence(Qt::CTRL | Qt::Key_X), this, &QWidget::close);
    file->addAction(tr("&Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q), this, [this] { quit_all(this); });

    // Undo and redo of the shared point store: the entries name the step
    // ("&Undo Generate points") and are enabled exactly when there is one;
    // Undo says when older steps were dropped.
    QMenu* edit = new QMenu(tr("&Edit"), this);
    menuBar()->addMenu(edit);
    QAction* undo = point_edit::create_undo_action(edit);
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    edit->addAction(undo);
    QAction* redo = point_undo_stack().createRedoAction(edit, tr("&Redo"));
    redo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    edit->addAction(redo);
    add_edit_entries(edit);

    QMenu* draw = new QMenu(tr("&Draw"), this);
    menuBar()->addMenu(draw);
    draw->addAction(tr("&Generate points"), QKeySequence(Qt::CTRL | Qt::Key_G), this, &MyWindow::gen_points);
    draw->addAction(tr("Generate points..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G), this,
                    &MyWindow::gen_points_with_choices);
    menuBar()->addMenu(new Fit_menu(this, *canvas, fit_overlays));

    // "&Fit Panel" and the fit's overlays first, then the drawing's toggles.
    QMenu* view = create_view_menu();
    QAction* smooth = view->addAction(tr("&Smooth Lines"));
    smooth->setObjectName(QStringLiteral("smooth_lines"));
    smooth->setCheckable(true);
    smooth->setChecked(true);
    canvas->set_smooth_lines(true);
    connect(smooth, &QAction::toggled, this, [this](bool on) {
        canvas->set_smooth_lines(on);
        canvas->redraw();
    });
    persist_checkable(smooth, QStringLiteral("view/smooth_lines"));
    view->addSeparator();
    QAction* all = view->addAction(tr("&View All"), this, [this] { standard_toolbar->view_all(); });
    all->setObjectName(QStringLiteral("view_all"));
    all->setShortcut(QKeySequence(Qt::Key_Home));

    QMenu* help = new QMenu(tr("&Help"), this);
    menuBar()->addMenu(help);
    help->addAction(tr("How To"), QKeySequence(Qt::Key_F1), this, &MyWindow::howto);
    help->addSeparator();
    help->addAction(tr("&About"), QKeySequence(Qt::CTRL | Qt::Key_A), this, &MyWindow::about);
    help->addAction(tr("About &Qt"), this, &MyWindow::aboutQt);
}

QMenu* MyWindow::create_view_menu()
{
    // The fit panel starts closed, so the window first looks as it always
    // did; the summary at the status bar's right end leaves its left to the
    // pointer's coordinates.
    fit_panel = new Fit_panel(this);
    addDockWidget(Qt::RightDockWidgetArea, fit_panel);
    fit_panel->hide();
    // The summary makes room for the pointer's coordinates, which are
    // always shown whole.
    fit_summary = new Fit_summary_label(statusBar());
    fit_summary->setObjectName(QStringLiteral("fit summary"));
    fit_overlays.statistics.on_update = [this](const Fit_stats& s) { show_fit(s); };
    // A new level shows at once in every window.
    connect(&Fit_level::instance(), &Fit_level::changed, this,
            [this] { show_fit(Store_cache::shared().statistics()); });

    QMenu* view = new QMenu(tr("&View"), this);
    menuBar()->addMenu(view);
    QAction* panel = fit_panel->toggleViewAction();
    panel->setText(tr("&Fit Panel"));
    panel->setShortcut(QKeySequence(Qt::Key_F2));
    view->addAction(panel);
    // The dock takes its place from the canvas; the window grows by as much
    // (and gives it back when the panel closes), so the canvas keeps its size.
    connect(panel, &QAction::toggled, this, [this] {
        const int width = canvas->width();
        QMetaObject::invokeMethod(
            this, [this, width] { keep_canvas_width(width); }, Qt::QueuedConnection);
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
    overlay(tr("Show &Residuals"), fit_overlays.residuals, "view/show_residuals");
    overlay(tr("Show &Ordinary Regression"), fit_overlays.ordinary, "view/show_ordinary_regression");
    overlay(tr("Show Spread &Ellipse"), fit_overlays.ellipse, "view/show_spread_ellipse");
    overlay(tr("Show &Axes"), fit_overlays.axes, "view/show_axes");
    return view;
}

void MyWindow::show_fit(const Fit_stats& s)
{
    fit_summary->set_summary(window_fit_summary(s, QLocale(), Fit_level::instance().alpha(), all_points_count()));
    const bool residuals_left_out = fit_overlays.residuals.is_shown() && s.n > Residuals_layer::max_points;
    fit_panel->show_statistics(s, residuals_left_out ? Residuals_layer::too_many_note() : QString());
    describe_canvas(*canvas, s);
}

void MyWindow::keep_canvas_width(int canvas_width)
{
    if (fit_panel->isFloating() || isMaximized() || isFullScreen())
        return;
    if (QLayout* l = layout())
        l->activate();
    // Never narrower than the toolbars' one row, so that closing the panel
    // hides no tool behind the toolbar's extension button.
    const int toolbar_row = standard_toolbar->sizeHint().width() + tools_toolbar->sizeHint().width();
    const int change = canvas_width - canvas->width();
    if (change != 0)
        resize(std::max(width() + change, std::min(toolbar_row, width())), height());
}

void MyWindow::add_file_entries(QMenu* file)
{
    file->addSeparator();
    file->addAction(tr("&Open Points..."), QKeySequence(Qt::CTRL | Qt::Key_O), this, &MyWindow::open_points);
    file->addAction(tr("A&dd Points from File..."), this, &MyWindow::add_points_from_file);
    file->addAction(tr("&Save Points"), QKeySequence(Qt::CTRL | Qt::Key_S), this, &MyWindow::save_points);
    file->addAction(tr("Save Points &As..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), this,
                    &MyWindow::save_points_as);
    file->addAction(tr("&Export Picture..."), this, &MyWindow::export_picture);
}

void MyWindow::add_edit_entries(QMenu* edit)
{
    edit->addSeparator();
    edit->addAction(tr("&Copy Points"), QKeySequence(Qt::CTRL | Qt::Key_C), this, &MyWindow::copy_points);
    edit->addAction(tr("Copy P&icture"), this, &MyWindow::copy_picture);
    edit->addAction(tr("&Paste Points"), QKeySequence(Qt::CTRL | Qt::Key_V), this, &MyWindow::paste_points);
    edit->addSeparator();
    add_exclude_entries(edit);
}

void MyWindow::add_exclude_entries(QMenu* edit)
{
    // The two tools as on the tools toolbar, checked while on; Ctrl+E works
    // in every tool, on the point under the pointer.
    QMenu* exclude = edit->addMenu(tr("E&xclude"));
    exclude->setObjectName(QStringLiteral("exclude menu"));
    exclude_entry = exclude->addAction(tr("&Exclude Points"));
    include_entry = exclude->addAction(tr("&Include Points"));
    for (QAction* a : {exclude_entry, include_entry})
        a->setCheckable(true);
    exclude->addSeparator();
    QAction* toggle = exclude->addAction(tr("&Toggle Point Under Pointer"), QKeySequence(Qt::CTRL | Qt::Key_E), this,
                                         &MyWindow::toggle_point_under_pointer);
    toggle->setObjectName(QStringLiteral("toggle point"));
    QAction* all = exclude->addAction(tr("Include &All Points"), this, [] {
        std::vector<std::size_t> every(excluded_points.size());
        for (std::size_t i = 0; i < every.size(); ++i)
            every[i] = i;
        point_edit::include_points(std::move(every), include_all_name);
    });
    all->setObjectName(QStringLiteral("include all"));
    // Enabled while there is a point left out.
    connect(exclude, &QMenu::aboutToShow, this, [all] { all->setEnabled(!excluded_points.empty()); });
}

void MyWindow::connect_exclude_entries()
{
    const std::pair<QAction*, int> entries[] = {{exclude_entry, Tools_toolbar::exclude_button},
                                                {include_entry, Tools_toolbar::include_button}};
    for (const auto& [entry, index] : entries) {
        QToolButton* button = tools_toolbar->button(index);
        connect(button, &QToolButton::toggled, entry, &QAction::setChecked);
        // Unchecking the tool's entry switches every tool off, as
        // "Deactivate Layer" does.
        connect(entry, &QAction::triggered, this, [this, button](bool on) {
            (on ? button : tools_toolbar->button(Tools_toolbar::deactivate_button))->setChecked(true);
        });
    }
}

void MyWindow::toggle_point_under_pointer()
{
    const QPoint at = canvas->mapFromGlobal(QCursor::pos());
    if (canvas->rect().contains(at))
        toggle_point_at(*canvas, at);
}

void MyWindow::new_instance()
{
    canvas->lock();
    // The points then belong to no file; undo gives the file back.
    // Emptying an empty store of no file is no step to undo, but the
    // windows still redraw as after any "New".
    if (!point_edit::replace_points({}, point_edit::new_name, QString()))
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
                       tr("This is a demo for linear least squares fitting\n"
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
    other->setWindowTitle(QStringLiteral("Layer[*]"));
    other->update_title();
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
    Point_list points;
    for (int i = 0; i < 200; ++i)
        points.push_back(*g++);
    point_edit::add_points(std::move(points), point_edit::generate_name);
}

void MyWindow::gen_points_with_choices()
{
    // The dialog offers what was chosen last time, in any window, with a
    // fresh seed, and shows the seed of the points it made last.
    static Generator_choices last;
    static std::optional<std::uint64_t> last_seed;
    Generator_choices start = last;
    start.seed = VELK::fresh_seed();
    Generator_dialog dialog(start, this, last_seed);
    if (dialog.exec() != QDialog::Accepted)
        return;
    last = dialog.choices();
    last_seed = last.seed;
    // As "Generate points": this window's view starts over on the unit
    // disc the points lie in.
    canvas->clear_history();
    canvas->set_window(-1.1, 1.1, -1.1, 1.1);
    point_edit::add_points(generate_points(last), point_edit::generate_name);
}

bool MyWindow::open_files(const QStringList& files, bool add)
{
    if (!Point_document::instance().load(this, files, add))
        return false;
    view_all_points();
    return true;
}

void MyWindow::open_points()
{
    const QString file = choose_file(this, tr("Open Points"), point_file_filter(), false);
    if (!file.isEmpty())
        open_files({file}, false);
}

void MyWindow::add_points_from_file()
{
    const QString file = choose_file(this, tr("Add Points from File"), point_file_filter(), false);
    if (!file.isEmpty())
        open_files({file}, true);
}

void MyWindow::save_points() { Point_document::instance().save_or_ask(this); }

void MyWindow::save_points_as() { Point_document::instance().save_as(this); }

void MyWindow::view_all_points()
{
    if (!point_store.empty() || !excluded_points.empty())
        standard_toolbar->view_all();
}

void MyWindow::show_document_title()
{
    document_title = true;
    update_title();
}

void MyWindow::update_title()
{
    // Every window marks unsaved points; the first one also names their file.
    if (document_title) {
        const QString file = Point_document::instance().file();
        setWindowTitle(file.isEmpty() ? demo_title + QStringLiteral("[*]")
                                      : QFileInfo(file).fileName() + QStringLiteral("[*] - ") + demo_title);
    }
    setWindowModified(Point_document::instance().modified());
}

QImage MyWindow::picture() { return canvas_picture(*canvas); }

bool MyWindow::export_picture_to(const QString& file, QString& error) { return ::export_picture(*canvas, file, error); }

void MyWindow::export_picture() { run_export_dialog(this, *canvas, &fit_overlays); }

void MyWindow::copy_points()
{
    const std::string text = point_file_text(point_store);
    QGuiApplication::clipboard()->setText(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

void MyWindow::copy_picture() { QGuiApplication::clipboard()->setImage(picture()); }

void MyWindow::paste_points()
{
    // As Open and Add: the view then shows every point.
    if (Point_document::instance().paste(this))
        view_all_points();
}

namespace {

// The local files of a drag, or none when it carries anything else.
QStringList dragged_files(const QMimeData* data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            return {};
        files << url.toLocalFile();
    }
    return files;
}

} // namespace

void MyWindow::dragEnterEvent(QDragEnterEvent* e)
{
    if (!dragged_files(e->mimeData()).isEmpty())
        e->acceptProposedAction();
}

void MyWindow::dropEvent(QDropEvent* e)
{
    const QStringList files = dragged_files(e->mimeData());
    if (files.isEmpty())
        return;
    e->acceptProposedAction();
    open_files(files, e->modifiers().testFlag(Qt::ShiftModifier));
}

void show_as_first_window(MyWindow& window)
{
    window.installEventFilter(new Quit_on_close(&window));
    window.setWindowTitle(demo_title);
    window.show_document_title();
    window.setMouseTracking(true);
    window.setWindowIcon(QPixmap(app_icon));
    window.show();
}
