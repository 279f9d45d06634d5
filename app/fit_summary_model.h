#pragma once
// The fit of a model other than the orthogonal one in words and numbers:
// the status bar's summary ("York: y = −0.4805·x + 5.4799   n = 10") and the
// fit panel's rows of the model, in the user's locale. With the orthogonal
// model the status bar and the panel show what they always did
// (app/fit_summary.h): these add nothing. The status bar writes a negative
// number with the minus sign of typesetting where the locale's is a hyphen;
// the panel with the locale's, as its other numbers.
//
// A model that the data cannot support says why, in the same words in the
// status bar and the panel ("York: needs sx and sy for every point"): in the
// program's words where it knows the case, in the kernel's sentence otherwise.
#include "app/fit_model_choice.h"
#include "app/fit_summary.h"
#include "kernel/fit_model.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <vector>

// Why fit has no line, for people: points are those it was fitted to.
QString model_why(const VELK::Model_fit& fit, const std::vector<VELK::Model_point>& points);

// "York: y = −0.4805·x + 5.4799   n = 10", "Robust orthogonal: y = ...   n = 180 of 200   20 outliers",
// "York: needs sx and sy for every point" (why as model_why gives it). all_points as in fit_summary_text.
QString model_summary_text(const VELK::Model_fit& fit, const Model_choice& choice, const QString& why,
                           const QLocale& locale = QLocale(), std::size_t all_points = 0);

// What the status bar shows of the store's fit: fit_summary_text(s, ...) for
// the orthogonal model, the summary of the chosen model's fit otherwise.
QString window_fit_summary(const Fit_stats& s, const QLocale& locale, double alpha, std::size_t all_points);

// The panel's rows of the model: Model, Model line, Slope and Intercept
// with their standard errors, Points used, and λ, Outliers or Iterations
// where the model has them. None for the orthogonal model.
QList<Fit_panel_row> model_panel_rows(const VELK::Model_fit& fit, const Model_choice& choice, const QString& why,
                                      const QLocale& locale = QLocale(), std::size_t all_points = 0);
// The same for the store's fit by the chosen model.
QList<Fit_panel_row> store_model_panel_rows(const QLocale& locale, std::size_t all_points);

// Every label model_panel_rows can give, for the width of the panel's labels.
QStringList model_panel_labels();
