#pragma once
// The Fit menu of a main window: the model of the red line, one of seven
// exclusive entries, the same in every window (app/fit_model_choice.h);
// Deming's lambda; and the robust fit's outliers, shown as red rings or left
// out of the fit in one step that Undo takes back.
#include "kernel/fit_model.h"

#include <QMenu>

struct Fit_overlays;
class QAction;
class QActionGroup;

namespace VELK {
class Qt_widget;
}

class Fit_menu : public QMenu {
    Q_OBJECT
public:
    // The menu of parent, whose canvas shows overlays.
    Fit_menu(QWidget* parent, VELK::Qt_widget& canvas, Fit_overlays& overlays);

    // The entry that chooses m.
    QAction* model_entry(VELK::Fit_model m) const;
    QAction* lambda_entry() const { return lambda; }
    QAction* show_outliers_entry() const { return show_outliers; }
    QAction* exclude_outliers_entry() const { return exclude_outliers; }

    // Leaves the robust fit's outliers out of the fit, as one step named
    // "Exclude Outliers"; false, and no step, when the robust model is not
    // chosen or its fit has none.
    static bool exclude_robust_outliers();

public slots:
    // Asks for Deming's lambda and chooses Deming with it.
    void ask_lambda();

private:
    // The entries as the current choice has them.
    void show_choice();

    VELK::Qt_widget& canvas;
    QActionGroup* models = nullptr;
    QAction* lambda = nullptr;
    QAction* show_outliers = nullptr;
    QAction* exclude_outliers = nullptr;
};
