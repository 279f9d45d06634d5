#pragma once
// The fit of the point store in words and numbers: the one-line summary of
// the status bar and the rows of the fit panel, in the user's locale.
//
// Both read the one rule of whether the points have a direction at all
// (VELK::direction_verdict, at the level alpha): the angle's interval only
// when the test supports a direction, "no preferred direction" when it
// does not.
#include "app/point_store.h"
#include "kernel/bootstrap_angle.h"
#include "kernel/direction_test.h"
#include "kernel/fit_statistics.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>

using Fit_stats = VELK::Fit_statistics<Rep>;

// "n = 200   angle 24.1° (95 % 17.9° … 30.3°)   quality 0.37" for a
// direction the test supports, "n = 200   no preferred direction (p = 0.97)
// quality 0.00" for one it does not, "n = 2   angle 45.0°   quality 1.00"
// for two points, "n = 1: no line"; the level is 1 − alpha. With
// all_points more than the points fitted (some are left out of the fit),
// "n = 180 of 200".
QString fit_summary_text(const Fit_stats& s, const QLocale& locale = QLocale(), double alpha = 0.05,
                         std::size_t all_points = 0);

// A bootstrap of the angle: the interval, and how many replicates were asked for.
struct Fit_bootstrap {
    VELK::Bootstrap_interval interval;
    std::size_t requested = 0;
};

// What the panel shows beside the numbers: the level, the note (when not
// empty, a last row that says what the overlays leave out) and a bootstrap.
struct Fit_readout {
    double alpha = 0.05;
    QString note;
    std::optional<Fit_bootstrap> bootstrap;
    // The points of the data, those left out of the fit among them: the
    // "Points" row says "180 of 200" when it is more than the fit's n.
    std::size_t all_points = 0;
};

struct Fit_panel_row {
    QString label;
    QString value;
};

// The fit panel's rows, numbers with about six significant digits.
QList<Fit_panel_row> fit_panel_rows(const Fit_stats& s, const Fit_readout& readout, const QLocale& locale = QLocale());
// The same at the level 0.95 without a bootstrap.
QList<Fit_panel_row> fit_panel_rows(const Fit_stats& s, const QString& note = QString(),
                                    const QLocale& locale = QLocale());

// Every label the panel's rows can have, at every level offered: the width
// of the panel's labels' column.
QStringList fit_panel_labels();

// The widest words (the parts between spaces) that the panel's values can
// have, and the widest whole values of the usual size, in the C locale's
// digits: the width of the panel's values' column.
QStringList fit_panel_widest_words();

// The rows as plain text, one "label: value" a line, for the clipboard.
QString fit_panel_text(const QList<Fit_panel_row>& rows);
