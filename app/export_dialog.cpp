/*
 * Lets the user choose a picture's file, size and contents, previews it, writes it, and keeps the
 * choices for the next time. The size lives in width_px and height_px as whole pixels; the size
 * fields only show it in the chosen unit, and edits go through clamp_pixels before show_size
 * displays them again. Changes to what is drawn restart one timer, and draw_preview runs when it
 * ends. accept checks the name, asks before replacing a file, writes, and keeps the choices only
 * after the write worked. Several tables and combo boxes are tied together by their order alone,
 * so they must change together.
 */
#include "app/export_dialog.h"

#include "app/picture_export.h"
#include "app/point_extras.h"
#include "app/point_document.h"
#include "app/settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr double cm_per_inch = 2.54;
// The largest preview, in the dialog's pixels.
constexpr int preview_width = 360, preview_height = 270;
// How long the preview waits after a change before it is drawn: a run of
// keystrokes draws it once, however many points the canvas holds.
constexpr int preview_delay_ms = 150;
constexpr double min_text_points = 4, max_text_points = 72;
// Longer titles are cut to this when kept and refused when read, so both sides must use the same
// limit.
constexpr qsizetype max_kept_title = 1000;

// Indexed by Figure_options::Format, and also the file endings and the kept words. The entries of
// the format box and of the file filters follow the same order, and a change of a word makes a
// kept choice unreadable.
const char* const format_names[] = {"png", "svg", "pdf"};
// In the order of Size_unit, as are the entries of the unit box; the index is cast straight to the
// enum.
const char* const unit_names[] = {"px", "cm", "in"};

const char* const format_key = "export/format";
const char* const width_key = "export/width_px";
const char* const height_key = "export/height_px";
const char* const dpi_key = "export/dpi";
const char* const unit_key = "export/unit";
const char* const text_key = "export/text_points";
const char* const shows_key = "export/shows";
const char* const same_key = "export/same_as_window";
const char* const equal_scales_key = "export/equal_scales";
const char* const title_key = "export/title";
const char* const x_title_key = "export/x_title";
const char* const y_title_key = "export/y_title";
// The axis titles the points offered when the choices were kept. The constructor compares them
// with those of the present points to see whether the kept titles still apply.
const char* const x_default_key = "export/x_title_default";
const char* const y_default_key = "export/y_title_default";

// The figure's parts as the kept text names them, in their order.
struct Part {
    const char* name;
    // A pointer to the member, so that one loop over parts can read or set each flag as f.*p.on.
    bool Figure_options::*on;
};
// The order must match the array of boxes in content_box, which pairs a name with its check box by
// index.
constexpr Part parts[] = {
    {"points", &Figure_options::points}, {"line", &Figure_options::line},   {"overlays", &Figure_options::overlays},
    {"axes", &Figure_options::axes},     {"frame", &Figure_options::frame}, {"legend", &Figure_options::legend},
    {"title", &Figure_options::title},
};

// A kept number in the C locale within [low, high], or nothing.
std::optional<double> read_number(const QString& text, double low, double high)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    // NaN needs the isfinite test: both comparisons with the range are false for it, so it would
    // pass them.
    if (!ok || !std::isfinite(v) || v < low || v > high)
        return std::nullopt;
    return v;
}

// A kept name among names, or nothing.
template <std::size_t n>
std::optional<int> read_name(const QString& text, const char* const (&names)[n])
{
    // The comparison minds case, so format_of lowers a file's ending before it asks.
    for (std::size_t i = 0; i < n; ++i)
        if (text == QLatin1String(names[i]))
            return int(i);
    return std::nullopt;
}

std::optional<QString> read_title(const char* key)
{
    const QString t = kept_text(key);
    // Null means there is no title to read, while an empty text is a title the user left blank and
    // is returned as such.
    if (t.isNull() || t.size() > max_kept_title)
        return std::nullopt;
    return t;
}

QString format_suffix(Figure_options::Format f) { return QLatin1String(format_names[int(f)]); }

// The format a name's ending gives, or nothing when it is none of them.
std::optional<Figure_options::Format> format_of(const QString& file)
{
    // Only what follows the last dot counts: "a.b.PNG" is a png, and "png" without a dot has no
    // format.
    if (const std::optional<int> i = read_name(QFileInfo(file).suffix().toLower(), format_names))
        return Figure_options::Format(*i);
    return std::nullopt;
}

// What is assigned to width_px and height_px passes through here, so they hold whole pixels within
// the export limits.
double clamp_pixels(double px) { return std::clamp(std::round(px), min_export_pixels, max_export_pixels); }

std::function<void(Export_dialog&)>& driver()
{
    // Empty unless set_export_dialog_driver filled it; run_export_dialog picks its way of running
    // by that.
    static std::function<void(Export_dialog&)> d;
    return d;
}

} // namespace

// 10.16 cm at 300 dpi is 4 inches, so 1200 pixels. The result is not rounded, which is left to the
// caller; for pixels dpi plays no part.
double pixels_of(double value, Size_unit unit, double dpi)
{
    switch (unit) {
    case Size_unit::cm:
        return value / cm_per_inch * dpi;
    case Size_unit::inches:
        return value * dpi;
    case Size_unit::pixels:
        break;
    }
    return value;
}

// The inverse of pixels_of: 1200 pixels at 300 dpi give 10.16 cm. It divides by dpi for cm and
// inches, so dpi must not be 0.
double length_of(double pixels, Size_unit unit, double dpi)
{
    switch (unit) {
    case Size_unit::cm:
        return pixels / dpi * cm_per_inch;
    case Size_unit::inches:
        return pixels / dpi;
    case Size_unit::pixels:
        break;
    }
    return pixels;
}

Export_choices kept_export_choices()
{
    // Starts from the defaults, and a kept value replaces one only when it reads well, so one
    // damaged entry does not cost the others.
    Export_choices c;
    Figure_options& f = c.figure;
    if (const std::optional<int> i = read_name(kept_text(format_key), format_names))
        f.format = Figure_options::Format(*i);
    if (const std::optional<int> i = read_name(kept_text(unit_key), unit_names))
        c.unit = Size_unit(*i);
    // Whole pixels only: a size is kept as its pixels.
    const std::optional<double> w = read_number(kept_text(width_key), min_export_pixels, max_export_pixels);
    const std::optional<double> h = read_number(kept_text(height_key), min_export_pixels, max_export_pixels);
    // Both sizes or neither: one kept size beside a default one would give a shape nobody chose.
    // The range lets fractions through, so wholeness is tested apart.
    if (w && h && *w == std::round(*w) && *h == std::round(*h)) {
        f.width_px = *w;
        f.height_px = *h;
    }
    if (const std::optional<double> d = read_number(kept_text(dpi_key), min_export_dpi, max_export_dpi))
        f.dpi = *d;
    if (const std::optional<double> t = read_number(kept_text(text_key), min_text_points, max_text_points))
        f.font_points = *t;
    // The parts shown as a list of their names; one unknown name and the
    // whole list is the default's.
    const QString shows = kept_text(shows_key);
    // Null leaves the default parts, but an empty list is a choice too: it switches all the parts
    // off.
    if (!shows.isNull()) {
        // Filled in a copy, so that an unknown name found halfway leaves f as it was.
        Figure_options read = f;
        for (const Part& p : parts)
            read.*p.on = false;
        bool sound = true;
        for (const QString& name : shows.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const auto at = std::find_if(std::begin(parts), std::end(parts),
                                         [&](const Part& p) { return name == QLatin1String(p.name); });
            // Once a name is unknown sound stays false, and at, which may then be the end of the
            // table, is not read.
            sound = sound && at != std::end(parts);
            if (sound)
                read.*at->on = true;
        }
        if (sound)
            f = read;
    }
    const QString same = kept_text(same_key);
    // Any other text, such as none at all, leaves the default, which need not be false.
    if (same == QLatin1String("true") || same == QLatin1String("false"))
        f.same_as_window = same == QLatin1String("true");
    const QString equal = kept_text(equal_scales_key);
    if (equal == QLatin1String("true") || equal == QLatin1String("false"))
        f.equal_scales = equal == QLatin1String("true");
    f.title_text = read_title(title_key).value_or(QString());
    const std::optional<QString> x = read_title(x_title_key), y = read_title(y_title_key);
    const std::optional<QString> xd = read_title(x_default_key), yd = read_title(y_default_key);
    // The four go together, because a kept title can be judged only beside the default it was kept
    // with.
    if (x && y && xd && yd) {
        f.x_title = *x;
        f.y_title = *y;
        c.x_title_default = *xd;
        c.y_title_default = *yd;
    }
    return c;
}

// Writes values in the form kept_export_choices accepts: numbers clamped to the ranges it checks
// and in the C locale, and names from the same tables. Change a range, name or key on both sides.
void keep_export_choices(const Export_choices& c)
{
    const Figure_options& f = c.figure;
    keep_text(format_key, format_suffix(f.format));
    keep_text(unit_key, QLatin1String(unit_names[int(c.unit)]));
    keep_text(width_key, QString::number(clamp_pixels(f.width_px)));
    keep_text(height_key, QString::number(clamp_pixels(f.height_px)));
    keep_text(dpi_key, QString::number(std::clamp(f.dpi, min_export_dpi, max_export_dpi)));
    keep_text(text_key, QString::number(std::clamp(f.font_points, min_text_points, max_text_points)));
    QStringList shown;
    for (const Part& p : parts)
        if (f.*p.on)
            shown << QLatin1String(p.name);
    keep_text(shows_key, shown.join(QLatin1Char(' ')));
    keep_text(same_key, f.same_as_window ? QStringLiteral("true") : QStringLiteral("false"));
    keep_text(equal_scales_key, f.equal_scales ? QStringLiteral("true") : QStringLiteral("false"));
    keep_text(title_key, f.title_text.left(max_kept_title));
    keep_text(x_title_key, f.x_title.left(max_kept_title));
    keep_text(y_title_key, f.y_title.left(max_kept_title));
    keep_text(x_default_key, c.x_title_default.left(max_kept_title));
    keep_text(y_default_key, c.y_title_default.left(max_kept_title));
}

// The dialog holds the canvas by reference and the overlays by pointer, so both must outlive it.
// build() comes first, since show_choices writes into the widgets it makes.
Export_dialog::Export_dialog(VELK::Qt_widget& c, const Fit_overlays* o, QWidget* parent)
    : QDialog(parent), canvas(c), overlays(o)
{
    setWindowTitle(tr("Export Picture"));
    setObjectName(QStringLiteral("export dialog"));
    // A function held in a member, so that another answer can be put in its place. Closing the
    // question without Yes counts as no.
    ask_replace = [](QWidget* p, const QString& file) {
        return QMessageBox::question(p, tr("Export Picture"),
                                     tr("%1 exists already. Replace it?").arg(QDir::toNativeSeparators(file)))
               == QMessageBox::Yes;
    };
    build();
    Export_choices kept = kept_export_choices();
    default_axis_titles(x_default, y_default);
    // Titles edited for other columns are not these columns' titles.
    if (kept.x_title_default != x_default || kept.y_title_default != y_default) {
        kept.figure.x_title = x_default;
        kept.figure.y_title = y_default;
    }
    show_choices(kept);
    file_edit->setFocus();
    // The whole suggested name is selected, so that typing replaces it at once.
    file_edit->selectAll();
}

void Export_dialog::build()
{
    const auto label_for = [this](const QString& text, QWidget* field) {
        auto* label = new QLabel(text, this);
        label->setBuddy(field);
        return label;
    };
    // Returns the widget with its own type, so that it can be made, named and stored in its member
    // in one expression.
    const auto named = [](auto* w, const QString& object, const QString& accessible) {
        w->setObjectName(object);
        w->setAccessibleName(accessible);
        return w;
    };

    file_edit = named(new QLineEdit(this), QStringLiteral("file"), tr("File name"));
    browse = named(new QPushButton(tr("&Browse..."), this), QStringLiteral("browse"), tr("Browse for the file"));
    format = named(new QComboBox(this), QStringLiteral("format"), tr("Format"));
    // The entries must stand in the order of Figure_options::Format, since options() casts the
    // index to it.
    format->addItem(tr("PNG image"));
    format->addItem(tr("SVG drawing"));
    format->addItem(tr("PDF document"));
    // Neither size field gets a range here: it depends on the unit and the resolution, and
    // show_size sets it.
    width = named(new QDoubleSpinBox(this), QStringLiteral("width"), tr("Width"));
    height = named(new QDoubleSpinBox(this), QStringLiteral("height"), tr("Height"));
    units = named(new QComboBox(this), QStringLiteral("unit"), tr("Unit of the size"));
    units->addItem(tr("pixels"));
    units->addItem(tr("cm"));
    units->addItem(tr("inches"));
    dpi = named(new QDoubleSpinBox(this), QStringLiteral("dpi"), tr("Resolution in dots per inch"));
    dpi->setRange(min_export_dpi, max_export_dpi);
    dpi->setDecimals(0);
    dpi->setSuffix(tr(" dpi"));
    text_size = named(new QDoubleSpinBox(this), QStringLiteral("text size"), tr("Text size in points"));
    text_size->setRange(min_text_points, max_text_points);
    text_size->setDecimals(1);
    text_size->setSuffix(tr(" pt"));
    readout = named(new QLabel(this), QStringLiteral("size readout"), tr("Size"));

    points = named(new QCheckBox(tr("&Points"), this), QStringLiteral("points"), tr("Show the points"));
    line = named(new QCheckBox(tr("&Line"), this), QStringLiteral("line"), tr("Show the fitted line"));
    overlay_box = named(new QCheckBox(tr("&Overlays shown on screen"), this), QStringLiteral("overlays"),
                        tr("Show the overlays shown on screen"));
    axes = named(new QCheckBox(tr("&Axes"), this), QStringLiteral("axes"), tr("Show the axes"));
    frame = named(new QCheckBox(tr("Fra&me"), this), QStringLiteral("frame"), tr("Show the frame"));
    legend = named(new QCheckBox(tr("Le&gend"), this), QStringLiteral("legend"), tr("Show the legend"));
    title = named(new QCheckBox(tr("&Title"), this), QStringLiteral("title"), tr("Show the title"));
    title_edit = named(new QLineEdit(this), QStringLiteral("title text"), tr("Title text"));
    x_title_edit = named(new QLineEdit(this), QStringLiteral("x title"), tr("X axis title"));
    y_title_edit = named(new QLineEdit(this), QStringLiteral("y title"), tr("Y axis title"));
    same = named(new QCheckBox(tr("&Same as the window"), this), QStringLiteral("same as window"),
                 tr("Same as the window"));
    same->setToolTip(tr("The canvas's picture as it is on the screen, nothing added"));
    equal_scales = named(new QCheckBox(tr("E&qual scales on both axes"), this), QStringLiteral("equal scales"),
                         tr("Equal scales on both axes"));
    equal_scales->setToolTip(tr("One scale for both axes, as on the canvas: an orthogonal fit's residuals look "
                                "perpendicular to its line only then. Otherwise each axis fills the frame."));
    preview = named(new QLabel(this), QStringLiteral("preview"), tr("Preview"));
    preview->setFixedSize(preview_width, preview_height);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::StyledPanel);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(tr("&Export"));
    ok->setAccessibleName(tr("Export"));
    buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(tr("Cancel"));
    // Connected to this class's accept, which closes the dialog only after a write that worked;
    // Cancel goes straight to reject.
    connect(buttons, &QDialogButtonBox::accepted, this, &Export_dialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* file_row = new QHBoxLayout;
    file_row->addWidget(file_edit, 1);
    file_row->addWidget(browse);
    auto* form = new QFormLayout;
    form->addRow(label_for(tr("File &name:"), file_edit), file_row);
    form->addRow(label_for(tr("&Format:"), format), format);
    form->addRow(label_for(tr("&Width:"), width), width);
    form->addRow(label_for(tr("&Height:"), height), height);
    form->addRow(label_for(tr("&Unit:"), units), units);
    form->addRow(label_for(tr("&Resolution:"), dpi), dpi);
    form->addRow(readout);
    form->addRow(label_for(tr("Text si&ze:"), text_size), text_size);

    auto* shows = new QGroupBox(tr("The figure shows"), this);
    auto* grid = new QGridLayout(shows);
    QCheckBox* const boxes[] = {points, line, overlay_box, axes, frame, legend, title};
    // Two to a row, the seven boxes fill rows 0 to 3, with the last, title, alone at row 3 in
    // column 0. The title fields therefore start at row 4, across both columns.
    for (int i = 0; i < 7; ++i)
        grid->addWidget(boxes[i], i / 2, i % 2);
    auto* titles = new QFormLayout;
    titles->addRow(label_for(tr("T&itle text:"), title_edit), title_edit);
    titles->addRow(label_for(tr("&X axis title:"), x_title_edit), x_title_edit);
    titles->addRow(label_for(tr("&Y axis title:"), y_title_edit), y_title_edit);
    grid->addLayout(titles, 4, 0, 1, 2);

    auto* left = new QVBoxLayout;
    left->addLayout(form);
    left->addWidget(shows);
    left->addWidget(equal_scales);
    left->addWidget(same);
    auto* right = new QVBoxLayout;
    right->addWidget(label_for(tr("Preview:"), preview));
    right->addWidget(preview);
    preview_note = named(new QLabel(tr("The preview leaves out the points: there are too many to draw at every "
                                       "change. The file has them."),
                                    this),
                         QStringLiteral("preview note"), tr("Preview note"));
    preview_note->setWordWrap(true);
    preview_note->setMaximumWidth(preview_width);
    preview_note->hide();
    right->addWidget(preview_note);
    right->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right);
    auto* all = new QVBoxLayout(this);
    all->addLayout(columns);
    all->addWidget(buttons);

    // The widgets that mean nothing for a picture the same as the window; update_enabled greys
    // them. Disabling the group shows also disables the boxes and title fields in it. The box same
    // is left out, as the user must be able to clear it again.
    figure_parts = {width, height, units, dpi, readout, text_size, shows, equal_scales};

    preview_timer = new QTimer(this);
    preview_timer->setSingleShot(true);
    preview_timer->setInterval(preview_delay_ms);
    connect(preview_timer, &QTimer::timeout, this, &Export_dialog::draw_preview);

    // Connected after the ranges and entries are set, so that setting them up does not run the
    // slots on a dialog half built.
    connect(browse, &QPushButton::clicked, this, &Export_dialog::browse_for_file);
    connect(file_edit, &QLineEdit::textChanged, this, &Export_dialog::name_edited);
    connect(format, &QComboBox::currentIndexChanged, this, &Export_dialog::format_chosen);
    connect(units, &QComboBox::currentIndexChanged, this, &Export_dialog::unit_chosen);
    connect(width, &QDoubleSpinBox::valueChanged, this, &Export_dialog::size_edited);
    connect(height, &QDoubleSpinBox::valueChanged, this, &Export_dialog::size_edited);
    connect(dpi, &QDoubleSpinBox::valueChanged, this, &Export_dialog::dpi_edited);
    connect(text_size, &QDoubleSpinBox::valueChanged, this, &Export_dialog::schedule_preview);
    // One handler serves all the boxes, though only same changes what update_enabled does.
    for (QCheckBox* b : {points, line, overlay_box, axes, frame, legend, title, same, equal_scales})
        connect(b, &QCheckBox::toggled, this, [this] {
            update_enabled();
            schedule_preview();
        });
    for (QLineEdit* e : {title_edit, x_title_edit, y_title_edit})
        connect(e, &QLineEdit::textChanged, this, &Export_dialog::schedule_preview);
}

void Export_dialog::show_choices(const Export_choices& c)
{
    const Figure_options& f = c.figure;
    width_px = clamp_pixels(f.width_px);
    height_px = clamp_pixels(f.height_px);
    {
        // Without the blockers a new resolution could run dpi_edited, which works the pixels out
        // from size fields that do not show them yet and would overwrite width_px and height_px.
        const QSignalBlocker b1(format), b2(units), b3(dpi), b4(text_size);
        format->setCurrentIndex(int(f.format));
        units->setCurrentIndex(int(c.unit));
        dpi->setValue(f.dpi);
        text_size->setValue(f.font_points);
    }
    // Set by hand, because unit_chosen does not run while the unit box is blocked.
    shown_unit = c.unit;
    for (const Part& p : parts)
        content_box(QLatin1String(p.name))->setChecked(f.*p.on);
    same->setChecked(f.same_as_window);
    equal_scales->setChecked(f.equal_scales);
    title_edit->setText(f.title_text);
    x_title_edit->setText(f.x_title);
    y_title_edit->setText(f.y_title);
    // A name in the folder file dialogs start in, after the points' file.
    const QString document = Point_document::instance().file();
    // Only the last ending is dropped: points from "run.2.csv" suggest "run.2.png" when the format
    // is PNG.
    const QString base = document.isEmpty() ? QStringLiteral("figure") : QFileInfo(document).completeBaseName();
    file_edit->setText(QDir(dialog_start_folder()).filePath(base + QLatin1Char('.') + format_suffix(f.format)));
    // Comes after the unit, resolution and pixels are set, as the fields and the readout are
    // worked out from all of them.
    show_size();
    update_enabled();
    schedule_preview();
}

QCheckBox* Export_dialog::content_box(const QString& name) const
{
    QCheckBox* const boxes[] = {points, line, overlay_box, axes, frame, legend, title};
    for (std::size_t i = 0; i < std::size(parts); ++i)
        if (name == QLatin1String(parts[i].name))
            return boxes[i];
    // Not reached by the callers here, which pass names taken from parts and use the result
    // without a test.
    return nullptr;
}

Figure_options Export_dialog::options() const
{
    Figure_options f;
    f.format = Figure_options::Format(format->currentIndex());
    f.same_as_window = same->isChecked();
    f.equal_scales = equal_scales->isChecked();
    // Taken from the members, since the fields show rounded lengths: 1000 pixels at 600 dpi read
    // 4.23 cm, which would come back as 999.
    f.width_px = width_px;
    f.height_px = height_px;
    f.dpi = dpi->value();
    for (const Part& p : parts)
        f.*p.on = content_box(QLatin1String(p.name))->isChecked();
    f.title_text = title_edit->text();
    f.x_title = x_title_edit->text();
    f.y_title = y_title_edit->text();
    f.font_points = text_size->value();
    return f;
}

QString Export_dialog::file() const
{
    // With PNG chosen "fig" becomes "fig.png". A name such as "plot.v2" counts as having an
    // ending, so it stays as it is and accept refuses it. A name ending in a slash is a folder and
    // gets none.
    QString name = file_edit->text();
    if (name.isEmpty())
        return {};
    // A name without an ending gets the format's, as in the file dialog.
    if (QFileInfo(name).suffix().isEmpty() && !name.endsWith(QLatin1Char('/')))
        name += QLatin1Char('.') + format_suffix(options().format);
    // A relative name is taken from the folder file dialogs start in, not from the working
    // directory. Cleaning the path lets confirm_target compare it with browsed_file.
    return QDir::cleanPath(QDir(dialog_start_folder()).absoluteFilePath(name));
}

Size_unit Export_dialog::unit() const { return shown_unit; }

void Export_dialog::browse_for_file()
{
    // The chosen format's ending first: a name typed without one gets it.
    QStringList filters = {tr("PNG image (*.png)"), tr("SVG drawing (*.svg)"), tr("PDF document (*.pdf)")};
    // With PDF chosen (index 2) the list becomes PDF, PNG, SVG.
    filters.move(format->currentIndex(), 0);
    const QString chosen = choose_file(this, tr("Export Picture"), filters.join(QStringLiteral(";;")), true);
    if (chosen.isEmpty())
        return;
    // Kept in the same clean absolute form that file() gives, so that confirm_target does not ask
    // about this file. If the chosen name has no ending, file() adds one, the two differ, and an
    // existing file is asked about after all.
    browsed_file = QDir::cleanPath(QFileInfo(chosen).absoluteFilePath());
    file_edit->setText(chosen);
}

void Export_dialog::name_edited(const QString& text)
{
    // Typing "a.svg" while PNG is chosen selects SVG. That runs format_chosen, which finds name
    // and format in agreement and leaves the text alone, so the two slots do not call each other
    // without end.
    if (const std::optional<Figure_options::Format> f = format_of(text); f && int(*f) != format->currentIndex())
        format->setCurrentIndex(int(*f));
}

void Export_dialog::format_chosen(int index)
{
    // The name's ending follows: another picture's ending is replaced, a
    // name without one gets the format's; an ending of the format in any
    // case stays as typed.
    const QString name = file_edit->text();
    // An empty name stays empty rather than becoming a bare ending.
    if (!name.isEmpty()) {
        const QString suffix = format_suffix(Figure_options::Format(index));
        const std::optional<Figure_options::Format> named_format = format_of(name);
        // From "a.PNG" to PDF the three letters of the old ending go and "a." gets "pdf". An
        // ending of no known format, as in "a.dat", is left alone.
        if (named_format && int(*named_format) != index)
            file_edit->setText(name.left(name.size() - QFileInfo(name).suffix().size()) + suffix);
        else if (QFileInfo(name).suffix().isEmpty())
            file_edit->setText(name + QLatin1Char('.') + suffix);
    }
}

void Export_dialog::unit_chosen(int index)
{
    // The pixels do not change with the unit; the fields are only shown again in the new one.
    shown_unit = Size_unit(index);
    show_size();
}

void Export_dialog::size_edited()
{
    // The fields are read in the unit they show, then rounded and clamped. show_size may write
    // back to them, but with their signals blocked, so this slot is not entered again.
    width_px = clamp_pixels(pixels_of(width->value(), shown_unit, dpi->value()));
    height_px = clamp_pixels(pixels_of(height->value(), shown_unit, dpi->value()));
    show_size();
}

void Export_dialog::dpi_edited()
{
    // In cm or inches the paper size stays and the pixels follow; in pixels
    // the pixels stay.
    if (shown_unit != Size_unit::pixels) {
        // 10.16 cm go from 1200 to 2400 pixels when 300 dpi become 600. Where the pixels meet
        // their limit the paper size cannot stay, and show_size shows the length that is left.
        width_px = clamp_pixels(pixels_of(width->value(), shown_unit, dpi->value()));
        height_px = clamp_pixels(pixels_of(height->value(), shown_unit, dpi->value()));
    }
    show_size();
}

void Export_dialog::show_size()
{
    const double d = dpi->value();
    // The larger the unit, the more decimals it needs: at 300 dpi one pixel is about 0.0085 cm or
    // 0.0033 inches.
    const int decimals = shown_unit == Size_unit::pixels ? 0 : shown_unit == Size_unit::cm ? 2 : 3;
    for (QDoubleSpinBox* box : {width, height}) {
        // A change of decimals or range can change the value by itself; unblocked, that would run
        // size_edited and alter the pixels being shown.
        const QSignalBlocker block(box);
        const double px = box == width ? width_px : height_px;
        // At 72 dpi a typed 10 cm is 283.46, so 283 pixels, which would show as 9.98. The test
        // below sees that 10 cm still rounds to 283 and does not rewrite the field.
        const double shown = length_of(px, shown_unit, d);
        // Decimals and range come before the value, because a spin box rounds and limits what it
        // is given by the settings it has then.
        box->setDecimals(decimals);
        box->setRange(length_of(min_export_pixels, shown_unit, d), length_of(max_export_pixels, shown_unit, d));
        box->setSingleStep(shown_unit == Size_unit::pixels ? 10 : 0.1);
        // A field being typed in keeps its text while it still says the
        // same size.
        if (std::round(pixels_of(box->value(), shown_unit, d)) != px)
            box->setValue(shown);
    }
    const QLocale l;
    readout->setText(tr("%1 × %2 pixels, %3 × %4 cm, %5 × %6 in")
                         .arg(width_px)
                         .arg(height_px)
                         .arg(l.toString(length_of(width_px, Size_unit::cm, d), 'f', 2),
                              l.toString(length_of(height_px, Size_unit::cm, d), 'f', 2),
                              l.toString(length_of(width_px, Size_unit::inches, d), 'f', 2),
                              l.toString(length_of(height_px, Size_unit::inches, d), 'f', 2)));
    // Here rather than in each slot, so that a change of size, unit or resolution reaches the
    // preview through show_size.
    schedule_preview();
}

void Export_dialog::update_enabled()
{
    const bool figure = !same->isChecked();
    for (QWidget* w : figure_parts)
        w->setEnabled(figure);
}

bool Export_dialog::preview_pending() const { return preview_timer->isActive(); }

// Exactly preview_point_limit points are still drawn; one more and they are left out. Only the
// preview is affected, as accept exports with options() unchanged.
bool Export_dialog::points_left_out() const { return all_points_count() > preview_point_limit; }

// Starting a running timer begins its wait again: changes at 0, 100 and 200 ms lead to one
// drawing, at about 350 ms.
void Export_dialog::schedule_preview() { preview_timer->start(); }

void Export_dialog::draw_preview()
{
    const Figure_options o = options();
    const qreal ratio = devicePixelRatioF();
    // The picture is made in the screen's real pixels, 720 by 540 at a ratio of 2, so that it
    // stays sharp there.
    const QSizeF box(preview_width * ratio, preview_height * ratio);
    if (o.same_as_window) {
        // Drawn once: the canvas does not change while the dialog is open,
        // and its picture of a million points takes seconds.
        if (window_picture.isNull())
            window_picture = canvas_picture(canvas);
        // Scaled from the kept full picture each time, so that quality is not lost by scaling an
        // already scaled one.
        preview_picture = window_picture.scaled(box.toSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    } else {
        // The figure drawn small: its pixels and its dpi scaled alike, so
        // that the text keeps its share of the picture.
        const double s = std::min(box.width() / o.width_px, box.height() / o.height_px);
        Figure_options small = o;
        small.points = o.points && !points_left_out();
        // At least one pixel each way: a very long, thin figure would round to 0 on its short
        // side, and an image of no height cannot be painted on.
        small.width_px = std::max(1.0, std::round(o.width_px * s));
        small.height_px = std::max(1.0, std::round(o.height_px * s));
        small.dpi = o.dpi * s;
        preview_picture = QImage(int(small.width_px), int(small.height_px), QImage::Format_RGB32);
        // A new QImage holds undefined pixels, so it is filled before anything is drawn over it.
        preview_picture.fill(Qt::white);
        // Ends with this block, so painting is finished before the picture is copied below.
        QPainter painter(&preview_picture);
        painter.setRenderHint(QPainter::Antialiasing);
        draw_figure(painter, QRectF(preview_picture.rect()), canvas, overlays, small);
    }
    // Shown only when points were asked for and left out; the picture of the window is the
    // canvas's own and needs no note.
    preview_note->setVisible(o.points && !o.same_as_window && points_left_out());
    QImage shown = preview_picture;
    // Set on a copy, so that preview_picture itself keeps a ratio of 1 and its size in real
    // pixels.
    shown.setDevicePixelRatio(ratio);
    preview->setPixmap(QPixmap::fromImage(shown));
    // Comes last, so that a listener finds the new picture and note in place.
    emit preview_drawn();
}

bool Export_dialog::confirm_target(const QString& target)
{
    // A folder or a device is not replaced but refused by the write.
    if (!QFileInfo(target).isFile() || target == browsed_file)
        return true;
    // A no sends accept back to the open dialog, where another name can be given.
    return ask_replace(this, target);
}

void Export_dialog::accept()
{
    const QString target = file();
    const QString caption = tr("Export Picture");
    // The checks run from the name to the question to the write, and each failure returns with the
    // dialog open and nothing kept.
    if (target.isEmpty()) {
        show_error(this, caption, tr("The picture was not saved.\n\nGive the file a name."));
        file_edit->setFocus();
        return;
    }
    // The ending is tested even for a picture the same as the window, so a name like "plot.v2"
    // does not reach either way of writing.
    if (!format_of(target)) {
        show_error(this, caption,
                   tr("The picture was not saved.\n\n%1: the name must end in .png, .svg or .pdf").arg(target));
        file_edit->setFocus();
        return;
    }
    if (!confirm_target(target))
        return;
    const Figure_options o = options();
    QString error;
    // The picture of the window takes neither the options nor the overlays; size, resolution and
    // parts count only for a drawn figure.
    const bool written =
        o.same_as_window ? ::export_picture(canvas, target, error) : export_figure(canvas, overlays, target, o, error);
    if (!written) {
        show_error(this, caption, tr("The picture was not saved.\n\n") + error);
        return;
    }
    // Reached only after the picture was written, so a folder that failed is not remembered.
    remember_folder(target);
    Export_choices kept;
    kept.figure = o;
    kept.unit = shown_unit;
    // Kept beside the titles, so that the next dialog can tell whether they were edited for the
    // same columns.
    kept.x_title_default = x_default;
    kept.y_title_default = y_default;
    keep_export_choices(kept);
    QDialog::accept();
}

void run_export_dialog(QWidget* parent, VELK::Qt_widget& canvas, const Fit_overlays* overlays)
{
    Export_dialog dialog(canvas, overlays, parent);
    // With a driver set the dialog is shown without a loop of its own, handed over, and destroyed
    // on return, so the driver must finish with it before it returns.
    if (driver()) {
        dialog.show();
        driver()(dialog);
        return;
    }
    dialog.exec();
}

// An empty function takes the driver away, and run_export_dialog goes back to exec().
void set_export_dialog_driver(std::function<void(Export_dialog&)> d) { driver() = std::move(d); }
