#pragma once
// File > Export Picture...: a dialog that asks for the file, its format, its
// size (in pixels, or in cm or inches at a resolution), what the figure
// holds (points, line, overlays, axes, frame, legend, title, the axes'
// titles), whether both axes keep one scale, and shows a preview of it; or "Same as the window", the canvas's
// picture as it is. The choices are kept for the next export. OK writes the
// file; when that fails the dialog says why, naming the file, and stays open.
#include "app/figure.h"

#include <QDialog>
#include <QImage>
#include <QString>

#include <cstddef>
#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
struct Fit_overlays;

namespace VELK {
class Qt_widget;
}

// The units a size is given in.
enum class Size_unit { pixels = 0, cm = 1, inches = 2 };

// A length of value in unit at dpi, in pixels (not rounded), and back.
double pixels_of(double value, Size_unit unit, double dpi);
double length_of(double pixels, Size_unit unit, double dpi);

// The bounds of the sizes offered.
inline constexpr double min_export_pixels = 16, max_export_pixels = 20000;
inline constexpr double min_export_dpi = 30, max_export_dpi = 2400;

// What the dialog keeps from one export to the next.
struct Export_choices {
    Figure_options figure; // format, size, dpi, contents, title, text size
    Size_unit unit = Size_unit::pixels;
    QString x_title_default, y_title_default; // the default titles that x_title and y_title replaced
};
// The choices kept in the settings; every value read back is checked, and
// one that is missing or out of its range is the default's.
Export_choices kept_export_choices();
void keep_export_choices(const Export_choices& c);

class Export_dialog : public QDialog {
    Q_OBJECT
public:
    // Starts with the kept choices; the axes' titles are the default ones
    // (default_axis_titles) unless those kept were edited for the same
    // defaults.
    Export_dialog(VELK::Qt_widget& canvas, const Fit_overlays* overlays, QWidget* parent = nullptr);

    // The options as chosen now, and the file they go to (made absolute,
    // from the folder file dialogs start in when the name has none).
    Figure_options options() const;
    QString file() const;
    Size_unit unit() const;

    // Writes the file as chosen; on success keeps the choices and closes the
    // dialog, otherwise shows why (naming the file) and stays open.
    void accept() override;

    // Asked before a file that exists is replaced, unless Browse chose it
    // (the file dialog asked then). Shows a question box unless replaced.
    std::function<bool(QWidget* parent, const QString& file)> ask_replace;

    // The parts, for tests.
    QLineEdit* file_field() const { return file_edit; }
    QPushButton* browse_button() const { return browse; }
    QComboBox* format_box() const { return format; }
    QDoubleSpinBox* width_box() const { return width; }
    QDoubleSpinBox* height_box() const { return height; }
    QComboBox* unit_box() const { return units; }
    QDoubleSpinBox* dpi_box() const { return dpi; }
    QDoubleSpinBox* text_size_box() const { return text_size; }
    QCheckBox* same_as_window_box() const { return same; }
    QCheckBox* equal_scales_box() const { return equal_scales; }
    // "points", "line", "overlays", "axes", "frame", "legend", "title".
    QCheckBox* content_box(const QString& name) const;
    QLineEdit* title_field() const { return title_edit; }
    QLineEdit* x_title_field() const { return x_title_edit; }
    QLineEdit* y_title_field() const { return y_title_edit; }
    QLabel* preview_label() const { return preview; }
    QLabel* preview_note_label() const { return preview_note; }
    QLabel* size_readout() const { return readout; }
    QPushButton* ok_button() const { return ok; }
    // The last preview drawn, and whether a redraw is due.
    QImage preview_image() const { return preview_picture; }
    bool preview_pending() const;
    // Whether the preview leaves out the points (too many to redraw at
    // every change; the file has them), and says so under it: above limit
    // points (default_preview_point_limit unless set).
    bool points_left_out() const;
    void set_preview_point_limit(std::size_t limit) { preview_point_limit = limit; }
    // A million points take about 60 ms in a preview (the figure draws
    // one smooth mark and copies it to each place).
    static constexpr std::size_t default_preview_point_limit = 5000000;

signals:
    void preview_drawn();

private:
    void build();
    void show_choices(const Export_choices& c);
    void browse_for_file();
    void name_edited(const QString& text);
    void format_chosen(int index);
    void unit_chosen(int index);
    void size_edited();
    void dpi_edited();
    void show_size();
    void update_enabled();
    void schedule_preview();
    void draw_preview();
    bool confirm_target(const QString& target);

    VELK::Qt_widget& canvas;
    const Fit_overlays* overlays = nullptr;
    // The size in whole pixels is what the fields show in their unit; a
    // change of unit shows it anew and never changes it.
    double width_px = 1800, height_px = 1200;
    Size_unit shown_unit = Size_unit::pixels;
    QString x_default, y_default;
    std::size_t preview_point_limit = default_preview_point_limit;
    QString browsed_file; // the name Browse chose: its file dialog asked about replacing it

    QLineEdit* file_edit = nullptr;
    QPushButton* browse = nullptr;
    QComboBox* format = nullptr;
    QDoubleSpinBox* width = nullptr;
    QDoubleSpinBox* height = nullptr;
    QComboBox* units = nullptr;
    QDoubleSpinBox* dpi = nullptr;
    QDoubleSpinBox* text_size = nullptr;
    QLabel* readout = nullptr;
    QCheckBox* points = nullptr;
    QCheckBox* line = nullptr;
    QCheckBox* overlay_box = nullptr;
    QCheckBox* axes = nullptr;
    QCheckBox* frame = nullptr;
    QCheckBox* legend = nullptr;
    QCheckBox* title = nullptr;
    QLineEdit* title_edit = nullptr;
    QLineEdit* x_title_edit = nullptr;
    QLineEdit* y_title_edit = nullptr;
    QCheckBox* same = nullptr;
    QCheckBox* equal_scales = nullptr;
    QLabel* preview = nullptr;
    QLabel* preview_note = nullptr;
    QPushButton* ok = nullptr;
    QTimer* preview_timer = nullptr;
    QImage preview_picture;
    QImage window_picture;        // the canvas's picture, for the preview of "Same as the window"
    QList<QWidget*> figure_parts; // what "Same as the window" greys out
};

// Opens the dialog for canvas over parent (File > Export Picture...). With
// a driver set, the dialog is shown and handed to it instead of being run
// modally: tests answer it as a person would.
void run_export_dialog(QWidget* parent, VELK::Qt_widget& canvas, const Fit_overlays* overlays);
void set_export_dialog_driver(std::function<void(Export_dialog&)> driver);
