#pragma once
// The fit panel: a dock beside the canvas with the numbers of the fit of the
// point store, and a button that copies them as plain text.
#include "app/fit_summary.h"

#include <QDockWidget>

class QFormLayout;
class QLabel;

class Fit_panel : public QDockWidget {
    Q_OBJECT
public:
    explicit Fit_panel(QWidget* parent = nullptr);

    // Shows the numbers of s; note as in fit_panel_rows.
    void show_statistics(const Fit_stats& s, const QString& note = QString());
    // What the panel shows, as "Copy" puts it on the clipboard.
    QString text() const { return fit_panel_text(rows); }
    // How many points the numbers on show are of.
    std::size_t points() const { return shown_points; }

public slots:
    void copy() const;

protected:
    void changeEvent(QEvent* e) override;

private:
    // The columns' widths stay as they are whatever the values: the labels'
    // column fits the longest label, the values' column the widest word a
    // value can have, and a longer value wraps onto a further line. So the
    // panel, and the canvas beside it, keep their widths as the points change.
    void fix_column_widths();
    void fix_row_widths(QLabel* label, QLabel* value) const;

    QFormLayout* form = nullptr;
    QList<QLabel*> labels;
    QList<QLabel*> values;
    QList<Fit_panel_row> rows;
    std::size_t shown_points = 0;
    int label_width = 0;
    int value_width = 0;
};
