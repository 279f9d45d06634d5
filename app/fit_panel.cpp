#include "app/fit_panel.h"

#include <QClipboard>
#include <QEvent>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

Fit_panel::Fit_panel(QWidget* parent) : QDockWidget(QStringLiteral("Fit"), parent)
{
    setObjectName(QStringLiteral("fit panel"));
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);

    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    column->addLayout(form);
    column->addStretch(1);
    auto* copy_button = new QPushButton(QStringLiteral("Copy"), body);
    copy_button->setObjectName(QStringLiteral("copy fit"));
    copy_button->setToolTip(QStringLiteral("Copy the numbers of the fit as text"));
    connect(copy_button, &QPushButton::clicked, this, &Fit_panel::copy);
    column->addWidget(copy_button, 0, Qt::AlignRight);
    setWidget(body);

    fix_column_widths();
    show_statistics(Fit_stats());
}

void Fit_panel::fix_column_widths()
{
    // What a label of the panel needs for a text, in the labels' own font
    // and style.
    QLabel probe(widget());
    probe.setTextFormat(Qt::PlainText);
    const auto needs = [&probe](const QString& text) {
        probe.setText(text);
        return probe.sizeHint().width();
    };
    label_width = 0;
    for (const Fit_panel_row& row : fit_panel_rows(Fit_stats(), QStringLiteral("note")))
        label_width = std::max(label_width, needs(row.label));
    value_width = 0;
    for (const QString& word : fit_panel_widest_words())
        value_width = std::max(value_width, needs(word));
    for (int i = 0; i < values.size(); ++i)
        fix_row_widths(labels[i], values[i]);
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
    rows = fit_panel_rows(s, note);
    shown_points = s.n;
    // The labels stay; only the values change, and a row is added or taken
    // away for the note.
    while (values.size() < rows.size()) {
        auto* label = new QLabel(widget());
        auto* value = new QLabel(widget());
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
    for (int i = 0; i < rows.size(); ++i) {
        if (labels[i]->text() != rows[i].label)
            labels[i]->setText(rows[i].label);
        if (values[i]->text() != rows[i].value)
            values[i]->setText(rows[i].value);
    }
}

void Fit_panel::copy() const { QGuiApplication::clipboard()->setText(text()); }
