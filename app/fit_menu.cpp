/*
 * Builds the menu that picks the red line's model and turns its entries into changes of the one
 * shared Model_choice. A click passes a changed copy of that choice to set_model_choice; the
 * notifier's signal then comes back to show_choice, which moves the check mark, and redraws the
 * canvas. A choice made elsewhere takes the same way back. The two outlier entries are enabled
 * with the robust model only.
 */
#include "app/fit_menu.h"

#include "app/fit_model_choice.h"
#include "app/overlay_layers.h"
#include "app/point_edit.h"
#include "app/settings.h"
#include "app/store_cache.h"
#include "canvas/qt_widget.h"

#include <QActionGroup>
#include <QInputDialog>

#include <iterator>

namespace {

// The entries' texts, each with a letter of its own in the menu.
QString entry_text(VELK::Fit_model m)
{
    switch (m) {
    case VELK::Fit_model::orthogonal:
        return Fit_menu::tr("Or&thogonal");
    case VELK::Fit_model::deming:
        return Fit_menu::tr("&Deming");
    case VELK::Fit_model::sma:
        return Fit_menu::tr("&Scale-free (SMA)");
    case VELK::Fit_model::york:
        return Fit_menu::tr("&York");
    case VELK::Fit_model::ols_yx:
        return Fit_menu::tr("&Ordinary y on x");
    case VELK::Fit_model::ols_xy:
        return Fit_menu::tr("Ordinary &x on y");
    case VELK::Fit_model::robust:
        return Fit_menu::tr("&Robust orthogonal");
    }
    return QString();
}

} // namespace

Fit_menu::Fit_menu(QWidget* parent, VELK::Qt_widget& canvas_, Fit_overlays& overlays)
    : QMenu(tr("F&it"), parent), canvas(canvas_)
{
    setObjectName(QStringLiteral("fit menu"));
    models = new QActionGroup(this);
    models->setExclusive(true);
    for (VELK::Fit_model m : all_fit_models) {
        QAction* a = addAction(entry_text(m));
        a->setObjectName(QStringLiteral("model ") + QLatin1String(VELK::model_name(m)));
        a->setCheckable(true);
        // The number by which model_entry finds this entry again.
        a->setData(int(m));
        models->addAction(a);
        // triggered comes from the user's click and not from setChecked, so show_choice can move
        // the check mark without setting the choice again. Starting from the current choice keeps
        // lambda and seed.
        connect(a, &QAction::triggered, this, [m] {
            Model_choice c = current_model_choice();
            c.model = m;
            set_model_choice(c);
        });
    }
    addSeparator();
    lambda = addAction(tr("Set &Lambda..."), this, &Fit_menu::ask_lambda);
    lambda->setObjectName(QStringLiteral("set lambda"));
    show_outliers = addAction(tr("Show O&utliers"));
    show_outliers->setObjectName(QStringLiteral("show outliers"));
    show_outliers->setCheckable(true);
    connect(show_outliers, &QAction::toggled, this, [this, &overlays](bool on) {
        overlays.outliers.set_shown(on);
        canvas.redraw();
    });
    persist_checkable(show_outliers, QStringLiteral("fit/show_outliers"));
    // toggled fires on a change only: an entry that stays unchecked sends nothing, so the overlay
    // is given its first state here.
    overlays.outliers.set_shown(show_outliers->isChecked());
    exclude_outliers = addAction(tr("&Exclude Outliers"), this, [] { exclude_robust_outliers(); });
    exclude_outliers->setObjectName(QStringLiteral("exclude outliers"));

    // A choice made anywhere shows here, and on this canvas.
    connect(model_choice_notifier(), &Model_choice_notifier::changed, this, [this] {
        show_choice();
        canvas.redraw();
    });
    show_choice();
}

QAction* Fit_menu::model_entry(VELK::Fit_model m) const
{
    for (QAction* a : models->actions())
        if (a->data().toInt() == int(m))
            return a;
    return nullptr;
}

void Fit_menu::show_choice()
{
    const Model_choice c = current_model_choice();
    // The group is exclusive, so checking this entry unchecks the one before.
    if (QAction* a = model_entry(c.model); a && !a->isChecked())
        a->setChecked(true);
    const bool robust = c.model == VELK::Fit_model::robust;
    // Disabling leaves the check mark as it is, so it still holds when the robust model is chosen
    // again.
    show_outliers->setEnabled(robust);
    exclude_outliers->setEnabled(robust);
}

void Fit_menu::ask_lambda()
{
    const Model_choice c = current_model_choice();
    bool ok = false;
    // The box holds 6 decimals within 1e-6 to 1e6: a lambda of 0.12345678 starts as 0.123457, and
    // OK keeps that rounded value.
    const double lambda_value =
        QInputDialog::getDouble(parentWidget(), tr("Set Lambda"),
                                tr("Deming's λ, the variance of the errors in y over that of the errors in x:"),
                                c.lambda, 1e-6, 1e6, 6, &ok, Qt::WindowFlags(), 0.1);
    if (!ok || !(lambda_value > 0))
        return;
    Model_choice next = c;
    next.model = VELK::Fit_model::deming;
    next.lambda = lambda_value;
    set_model_choice(next);
}

bool Fit_menu::exclude_robust_outliers()
{
    const Model_choice c = current_model_choice();
    // Being static and public, this can be called without going through the entry that show_choice
    // disables, so it checks the model itself.
    if (c.model != VELK::Fit_model::robust)
        return false;
    const VELK::Model_fit& fit = Store_cache::shared().model_fit(c);
    if (!fit.ok || fit.outliers.empty())
        return false;
    return point_edit::exclude_points(fit.outliers, tr("Exclude Outliers"));
}
