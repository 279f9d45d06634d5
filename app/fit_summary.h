#pragma once
// The fit of the point store in words and numbers: the one-line summary of
// the status bar and the rows of the fit panel, in the user's locale.
#include "app/point_store.h"
#include "kernel/fit_statistics.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

using Fit_stats = VELK::Fit_statistics<Rep>;

// Whether the points are too round for their direction to mean anything: the
// spread across the line is at least 0.98 of the spread along it.
bool direction_undefined(const Fit_stats& s);

// "n = 200   angle 24.1° ± 3.2°   quality 0.37", "n = 1: no line", or with
// "direction undefined" instead of the angle for a round cloud.
QString fit_summary_text(const Fit_stats& s, const QLocale& locale = QLocale());

struct Fit_panel_row {
    QString label;
    QString value;
};

// The fit panel's rows, numbers with about six significant digits. note, when
// not empty, is a last row that says what the overlays leave out.
QList<Fit_panel_row> fit_panel_rows(const Fit_stats& s, const QString& note = QString(),
                                    const QLocale& locale = QLocale());

// The widest words (the parts between spaces) that the panel's values can
// have, and the widest whole values of the usual size, in the C locale's
// digits: the width of the panel's values' column.
QStringList fit_panel_widest_words();

// The rows as plain text, one "label: value" a line, for the clipboard.
QString fit_panel_text(const QList<Fit_panel_row>& rows);
