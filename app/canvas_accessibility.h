#pragma once
// What assistive technology hears of a main window's canvas: its name
// ("Canvas", the canvas's own) and a description of what it shows, the
// points and their fitted line in the words of the status bar's numbers:
// "Canvas: 200 points, fitted line at 24.1°", "Canvas: no points". The
// description follows every change of the points and of the fit, and a
// change is told to assistive technology.
#include "app/fit_summary.h"

#include <QLocale>
#include <QString>

#include <cstddef>

class QWidget;

// The description of a canvas that shows the points whose fit is s, of
// all_points points in all (those left out of the fit among them), the
// direction judged at the level alpha, numbers in locale.
QString canvas_description(const Fit_stats& s, std::size_t all_points, double alpha = 0.05,
                           const QLocale& locale = QLocale());

// Gives canvas the description of the point store's fit s, at the program's
// level; assistive technology hears of each change (and of nothing when it
// stays the same).
void describe_canvas(QWidget& canvas, const Fit_stats& s);
