#pragma once
// The fit panel: a dock beside the canvas with the numbers of the fit of the
// point store, the model of the red line and Deming's lambda, the level of
// its test and intervals (all three shared by every window), a bootstrap of
// the angle, and a button that copies the numbers as plain text. With a
// model other than the orthogonal one chosen, the model's rows come first
// (app/fit_summary_model.h).
#include "app/fit_summary.h"

#include <QDockWidget>

#include <cstdint>
#include <optional>
#include <vector>

class Bootstrap_run;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QProgressBar;
class QPushButton;
class QScrollArea;

class Fit_panel : public QDockWidget {
    Q_OBJECT
public:
    explicit Fit_panel(QWidget* parent = nullptr);

    // Shows the numbers of s at the program's level; note as in
    // fit_panel_rows.
    void show_statistics(const Fit_stats& s, const QString& note = QString());
    // What the panel shows, as "Copy" puts it on the clipboard.
    QString text() const { return fit_panel_text(rows); }
    // How many points the numbers on show are of.
    std::size_t points() const { return shown_points; }
    // Whether a bootstrap is being drawn.
    bool bootstrap_running() const;

public slots:
    void copy() const;
    // Asks for the replicates and the seed, then draws them over the
    // points as they are now.
    void bootstrap();
    void cancel_bootstrap();

protected:
    void changeEvent(QEvent* e) override;

private:
    // The columns' widths stay as they are whatever the values: the labels'
    // column fits the longest label, the values' column the widest word a
    // value can have, and a longer value wraps onto a further line. So the
    // panel, and the canvas beside it, keep their widths as the points change.
    void fix_column_widths();
    void fix_row_widths(QLabel* label, QLabel* value) const;
    // Shows the last numbers again, at the level now chosen.
    void show_again();
    void show_rows();
    void bootstrap_done(const std::vector<double>& angles);
    // The points changed: the bootstrap of the old ones goes.
    void drop_bootstrap();
    void show_progress(bool running);
    // The model box and the lambda field, which follow the choice made
    // anywhere; the field takes a lambda above 0 when it is left.
    void add_model_rows(QWidget* body, QVBoxLayout* column);
    void show_model_choice();
    void take_lambda();

    QFormLayout* form = nullptr;
    QList<QLabel*> labels;
    QList<QLabel*> values;
    QList<Fit_panel_row> rows;
    std::size_t shown_points = 0;
    int label_width = 0;
    int value_width = 0;

    QScrollArea* rows_area = nullptr;
    QComboBox* level = nullptr;
    QLabel* level_label = nullptr;
    QComboBox* model_box = nullptr;
    QLabel* model_label = nullptr;
    QLineEdit* lambda_field = nullptr;
    QLabel* lambda_label = nullptr;
    QLabel* lambda_message = nullptr; // why the lambda typed was not taken
    QPushButton* bootstrap_button = nullptr;
    QPushButton* cancel_button = nullptr;
    QProgressBar* progress = nullptr;
    QLabel* bootstrap_message = nullptr;
    Bootstrap_run* run = nullptr;

    // The last numbers shown, for a change of level or a bootstrap's end.
    Fit_stats last;
    QString last_note;

    // The bootstrap of the points as they are: its replicates' angles, the
    // angle they are centred on, the seed and the replicates asked for;
    // its interval at the level it was last worked out for.
    struct Kept_bootstrap {
        std::vector<double> angles;
        double angle_hat = 0;
        std::uint64_t seed = 0;
        std::size_t requested = 0;
        std::optional<Fit_bootstrap> at_level;
    };
    std::optional<Kept_bootstrap> kept;
    // The run going: its seed, replicates and centre.
    Kept_bootstrap pending;
    std::size_t last_replicates = 999;
};
