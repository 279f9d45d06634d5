#include "app/fit_panel.h"

#include "app/fit_model_choice.h"
#include "app/fit_panel_bootstrap.h"
#include "app/fit_panel_level.h"
#include "app/fit_summary_model.h"
#include "app/point_edit.h"
#include "app/point_extras.h"
#include "app/settings.h"
#include "app/store_cache.h"
#include "kernel/bootstrap_angle.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>
#include <iterator>

namespace {

// "95 % (alpha 0.05)" for the combo's entries.
QString level_entry(double alpha)
{
    return Fit_panel::tr("%1 % (alpha %2)")
        .arg(QLocale().toString(100 - alpha * 100, 'g', 4), QLocale().toString(alpha));
}

} // namespace

Fit_panel::Fit_panel(QWidget* parent) : QDockWidget(tr("Fit"), parent)
{
    setObjectName(QStringLiteral("fit panel"));
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);

    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    // The rows scroll when the window is too short for them all; the level
    // and the buttons below stay in sight.
    rows_area = new QScrollArea(body);
    rows_area->setObjectName(QStringLiteral("fit rows"));
    rows_area->setFrameShape(QFrame::NoFrame);
    rows_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rows_area->setWidgetResizable(true);
    auto* rows_widget = new QWidget(rows_area);
    form = new QFormLayout(rows_widget);
    form->setContentsMargins(0, 0, 0, 0);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    rows_area->setWidget(rows_widget);
    column->addWidget(rows_area, 1);

    // The level of the test and the intervals, the same in every window.
    level = new QComboBox(body);
    level->setObjectName(QStringLiteral("level"));
    level->setToolTip(tr("The level of the direction's test and of the intervals"));
    for (double alpha : fit_alphas)
        level->addItem(level_entry(alpha), alpha);
    const auto show_level = [this](double alpha) {
        const int i = level->findData(alpha);
        if (i >= 0 && i != level->currentIndex())
            level->setCurrentIndex(i);
    };
    show_level(Fit_level::instance().alpha());
    connect(level, &QComboBox::activated, this,
            [this](int i) { Fit_level::instance().set_alpha(level->itemData(i).toDouble()); });
    connect(&Fit_level::instance(), &Fit_level::changed, this, [this, show_level](double alpha) {
        show_level(alpha);
        show_again();
    });
    level_label = new QLabel(tr("&Level:"), body);
    level_label->setBuddy(level);
    auto* level_row = new QHBoxLayout;
    level_row->addWidget(level_label);
    level_row->addWidget(level);
    level_row->addStretch(1);
    column->addLayout(level_row);

    add_model_rows(body, column);

    // A bootstrap's progress while it is drawn, and why one stopped.
    progress = new QProgressBar(body);
    progress->setObjectName(QStringLiteral("bootstrap progress"));
    progress->setAccessibleName(tr("Bootstrap progress"));
    cancel_button = new QPushButton(tr("Cancel"), body);
    cancel_button->setObjectName(QStringLiteral("cancel bootstrap"));
    connect(cancel_button, &QPushButton::clicked, this, &Fit_panel::cancel_bootstrap);
    auto* progress_row = new QHBoxLayout;
    progress_row->addWidget(progress, 1);
    progress_row->addWidget(cancel_button);
    column->addLayout(progress_row);
    bootstrap_message = new QLabel(body);
    bootstrap_message->setObjectName(QStringLiteral("bootstrap message"));
    bootstrap_message->setWordWrap(true);
    bootstrap_message->hide();
    column->addWidget(bootstrap_message);

    bootstrap_button = new QPushButton(tr("Bootstrap…"), body);
    bootstrap_button->setObjectName(QStringLiteral("bootstrap"));
    bootstrap_button->setToolTip(tr("An interval of the angle from samples of the points"));
    connect(bootstrap_button, &QPushButton::clicked, this, &Fit_panel::bootstrap);
    auto* copy_button = new QPushButton(tr("Copy"), body);
    copy_button->setObjectName(QStringLiteral("copy fit"));
    copy_button->setToolTip(tr("Copy the numbers of the fit as text"));
    connect(copy_button, &QPushButton::clicked, this, &Fit_panel::copy);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bootstrap_button);
    buttons->addWidget(copy_button);
    column->addLayout(buttons);
    setWidget(body);

    run = new Bootstrap_run(this);
    connect(run, &Bootstrap_run::progress, this, [this](std::size_t done, std::size_t total) {
        progress->setMaximum(int(total));
        progress->setValue(int(done));
    });
    connect(run, &Bootstrap_run::finished, this, &Fit_panel::bootstrap_done);
    connect(run, &Bootstrap_run::cancelled, this, [this] { show_progress(false); });
    connect(run, &Bootstrap_run::failed, this, [this](const QString& why) {
        show_progress(false);
        bootstrap_message->setText(tr("The bootstrap stopped: %1.").arg(why));
        bootstrap_message->show();
    });
    // A change of the points ends the bootstrap of the old ones.
    connect(&Point_store_notifier::instance(), &Point_store_notifier::changed, this, &Fit_panel::drop_bootstrap);
    show_progress(false);

    fix_column_widths();
    show_statistics(Fit_stats());
}

void Fit_panel::fix_column_widths()
{
    // What a label of the panel needs for a text, in the labels' own font
    // and style.
    QLabel probe(form->parentWidget());
    probe.setTextFormat(Qt::PlainText);
    const auto needs = [&probe](const QString& text) {
        probe.setText(text);
        return probe.sizeHint().width();
    };
    label_width = 0;
    for (const QString& label : fit_panel_labels() + model_panel_labels())
        label_width = std::max(label_width, needs(label));
    value_width = 0;
    for (const QString& word : fit_panel_widest_words())
        value_width = std::max(value_width, needs(word));
    for (int i = 0; i < values.size(); ++i)
        fix_row_widths(labels[i], values[i]);
    // The level and the message stay within the columns; the rows' area
    // keeps room for its scroll bar, shown or not, so that it never
    // narrows the values.
    level_label->setFixedWidth(label_width);
    level->setMaximumWidth(value_width);
    model_label->setFixedWidth(label_width);
    model_box->setMaximumWidth(value_width);
    lambda_label->setFixedWidth(label_width);
    lambda_field->setMaximumWidth(value_width);
    const int spacing = std::max(0, form->horizontalSpacing());
    bootstrap_message->setFixedWidth(label_width + spacing + value_width);
    const int bar = rows_area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, rows_area);
    rows_area->setFixedWidth(label_width + spacing + value_width + bar);
}

void Fit_panel::fix_row_widths(QLabel* label, QLabel* value) const
{
    label->setFixedWidth(label_width);
    value->setFixedWidth(value_width);
}

void Fit_panel::changeEvent(QEvent* e)
{
    QDockWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
        fix_column_widths();
}

void Fit_panel::show_statistics(const Fit_stats& s, const QString& note)
{
    last = s;
    last_note = note;
    show_rows();
}

void Fit_panel::show_again() { show_rows(); }

void Fit_panel::show_rows()
{
    Fit_readout readout;
    readout.alpha = Fit_level::instance().alpha();
    readout.note = last_note;
    readout.all_points = all_points_count();
    const VELK::Direction_verdict verdict = VELK::direction_verdict(last, readout.alpha);
    if (kept) {
        // Worked out again only when the level changed.
        if (!kept->at_level || kept->at_level->interval.level != verdict.level)
            kept->at_level = Fit_bootstrap{
                VELK::bootstrap_interval(kept->angles, kept->angle_hat, kept->seed, verdict.level), kept->requested};
        readout.bootstrap = kept->at_level;
    }
    rows = store_model_panel_rows(QLocale(), readout.all_points) + fit_panel_rows(last, readout);
    shown_points = last.n;
    bootstrap_button->setEnabled(verdict.determined() && !run->running());
    // The labels stay; only the values change, and a row is added or taken
    // away for the note and the bootstrap.
    while (values.size() < rows.size()) {
        auto* label = new QLabel(form->parentWidget());
        auto* value = new QLabel(form->parentWidget());
        label->setTextFormat(Qt::PlainText);
        value->setTextFormat(Qt::PlainText);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setWordWrap(true);
        fix_row_widths(label, value);
        form->addRow(label, value);
        labels.append(label);
        values.append(value);
    }
    while (values.size() > rows.size()) {
        form->removeRow(values.size() - 1);
        labels.removeLast();
        values.removeLast();
    }
    bool changed = false;
    for (int i = 0; i < rows.size(); ++i) {
        if (labels[i]->text() != rows[i].label) {
            labels[i]->setText(rows[i].label);
            changed = true;
        }
        if (values[i]->text() != rows[i].value) {
            values[i]->setText(rows[i].value);
            changed = true;
        }
    }
    // The rows' area takes the rows' new height now, not a turn of the
    // event loop later, as the panel around it does. A panel put away is
    // laid out when it shows: laying out its rows at every click would cost
    // a click about a millisecond.
    if (changed && isVisible()) {
        form->activate();
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(rows_area, &request);
    }
}

bool Fit_panel::bootstrap_running() const { return run->running(); }

void Fit_panel::bootstrap()
{
    Bootstrap_choices start;
    start.replicates = last_replicates;
    start.seed = VELK::fresh_seed();
    Bootstrap_dialog dialog(start, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const Bootstrap_choices c = dialog.choices();
    last_replicates = c.replicates;
    // The points as they are now, and their angle, which the replicates'
    // angles are centred on.
    const Fit_stats& s = Store_cache::shared().statistics();
    if (!VELK::direction_verdict(s, Fit_level::instance().alpha()).determined()) {
        // The points changed while the dialog was open.
        bootstrap_message->setText(tr("No bootstrap: the points no longer fix a direction."));
        bootstrap_message->show();
        return;
    }
    const double angle_hat = s.angle_degrees;
    std::vector<Plain_point> points;
    if (const std::vector<Plain_point>* copy = Store_cache::shared().points()) {
        points = *copy;
    } else {
        points.reserve(point_store.size());
        for (const Point& p : point_store)
            points.push_back({p.x(), p.y()});
    }
    pending = Kept_bootstrap{{}, angle_hat, c.seed, c.replicates, std::nullopt};
    bootstrap_message->hide();
    progress->setMaximum(int(c.replicates));
    progress->setValue(0);
    run->start(std::move(points), c.seed, c.replicates);
    show_progress(true);
}

void Fit_panel::cancel_bootstrap() { run->cancel(); }

void Fit_panel::bootstrap_done(const std::vector<double>& angles)
{
    pending.angles = angles;
    kept = std::move(pending);
    pending = Kept_bootstrap();
    show_progress(false);
}

void Fit_panel::drop_bootstrap()
{
    run->cancel();
    bootstrap_message->hide();
    if (kept) {
        kept.reset();
        show_rows();
    }
}

void Fit_panel::show_progress(bool running)
{
    progress->setVisible(running);
    cancel_button->setVisible(running);
    show_rows();
}

void Fit_panel::copy() const { QGuiApplication::clipboard()->setText(text()); }

void Fit_panel::add_model_rows(QWidget* body, QVBoxLayout* column)
{
    // The model of the red line, the same in every window and in the Fit
    // menu, and Deming's lambda, taken when its field is left.
    model_box = new QComboBox(body);
    model_box->setObjectName(QStringLiteral("model"));
    model_box->setToolTip(tr("The model the red line is fitted by"));
    for (VELK::Fit_model m : all_fit_models)
        model_box->addItem(model_title(m), int(m));
    connect(model_box, &QComboBox::activated, this, [this](int i) {
        Model_choice c = current_model_choice();
        c.model = VELK::Fit_model(model_box->itemData(i).toInt());
        set_model_choice(c);
    });
    model_label = new QLabel(tr("&Model:"), body);
    model_label->setBuddy(model_box);
    auto* model_row = new QHBoxLayout;
    model_row->addWidget(model_label);
    model_row->addWidget(model_box);
    model_row->addStretch(1);
    column->addLayout(model_row);

    lambda_field = new QLineEdit(body);
    lambda_field->setObjectName(QStringLiteral("lambda"));
    lambda_field->setToolTip(tr("Deming's λ: the variance of the errors in y over that of the errors in x, above 0"));
    connect(lambda_field, &QLineEdit::editingFinished, this, &Fit_panel::take_lambda);
    lambda_label = new QLabel(tr("Lam&bda (λ):"), body);
    lambda_label->setBuddy(lambda_field);
    auto* lambda_row = new QHBoxLayout;
    lambda_row->addWidget(lambda_label);
    lambda_row->addWidget(lambda_field);
    lambda_row->addStretch(1);
    column->addLayout(lambda_row);
    lambda_message = new QLabel(body);
    lambda_message->setObjectName(QStringLiteral("lambda message"));
    lambda_message->setWordWrap(true);
    lambda_message->hide();
    column->addWidget(lambda_message);

    connect(model_choice_notifier(), &Model_choice_notifier::changed, this, [this] {
        show_model_choice();
        show_rows();
    });
    show_model_choice();
}

void Fit_panel::show_model_choice()
{
    const Model_choice c = current_model_choice();
    const int i = model_box->findData(int(c.model));
    if (i >= 0 && i != model_box->currentIndex())
        model_box->setCurrentIndex(i);
    lambda_field->setText(locale().toString(c.lambda, 'g', QLocale::FloatingPointShortest));
    lambda_field->setEnabled(c.model == VELK::Fit_model::deming);
    lambda_message->hide();
}

void Fit_panel::take_lambda()
{
    // A number in the user's locale above 0; anything else is not taken,
    // the field shows the lambda in use again and the line under it says
    // what was typed and why it was not taken.
    const QString typed = lambda_field->text().trimmed();
    bool ok = false;
    const double v = locale().toDouble(typed, &ok);
    Model_choice c = current_model_choice();
    const bool sound = ok && sound_lambda(v);
    if (sound && v != c.lambda) {
        c.lambda = v;
        set_model_choice(c);
    }
    show_model_choice();
    if (sound)
        lambda_message->hide();
    else {
        lambda_message->setText(
            tr("λ takes a number above 0, not “%1”; it stays %2.").arg(typed, lambda_field->text()));
        lambda_message->show();
    }
}
