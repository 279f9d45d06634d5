#include "app/seed_field.h"

#include "kernel/bootstrap_angle.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>

std::optional<std::uint64_t> parse_seed(const QString& text)
{
    const QString digits = text.trimmed();
    // The largest seed has 20 digits; longer text is refused even when the extra digits are
    // leading zeros.
    if (digits.isEmpty() || digits.size() > 20)
        return std::nullopt;
    std::uint64_t v = 0;
    for (const QChar ch : digits) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
            return std::nullopt;
        const std::uint64_t d = std::uint64_t(ch.unicode() - '0');
        // Tested before multiplying, since unsigned overflow wraps silently. With v at
        // 1844674407370955161, a 5 passes, but a 6 lowers the limit to 1844674407370955160 and is
        // refused.
        if (v > (UINT64_MAX - d) / 10)
            return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

Seed_field::Seed_field(QWidget* parent, std::uint64_t start, const QString& tool_tip, QPushButton* ok)
{
    edit = new QLineEdit(QString::number(start), parent);
    edit->setObjectName(QStringLiteral("seed"));
    edit->setToolTip(tool_tip);
    // Its label stands beside a row of a layout, which the toolkit cannot
    // make the label's buddy: the field carries the name itself.
    edit->setAccessibleName(QCoreApplication::translate("Seed_field", "Seed"));
    // Wide enough for the largest seed, twenty digits: a field of the
    // toolkit's default width scrolls its first digits out of sight. The
    // 2 pixels each side are the line edit's own margin, one more the
    // cursor's.
    QStyleOptionFrame frame;
    frame.initFrom(edit);
    frame.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, edit);
    const int digits = edit->fontMetrics().horizontalAdvance(QStringLiteral("18446744073709551615"));
    const QMargins text = edit->textMargins();
    edit->setMinimumWidth(
        edit->style()
            ->sizeFromContents(QStyle::CT_LineEdit, &frame,
                               QSize(digits + 2 * 2 + 1 + text.left() + text.right(), edit->sizeHint().height()), edit)
            .width());
    auto* fresh = new QPushButton(QCoreApplication::translate("Seed_field", "Ne&w"), parent);
    fresh->setObjectName(QStringLiteral("new seed"));
    fresh->setToolTip(QCoreApplication::translate("Seed_field", "A seed not used before"));
    QLineEdit* field = edit;
    QObject::connect(fresh, &QPushButton::clicked, field,
                     [field] { field->setText(QString::number(qulonglong(VELK::fresh_seed()))); });
    row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(fresh);
    error = new QLabel(
        QCoreApplication::translate("Seed_field", "The seed is a whole number from 0 to 18446744073709551615."),
        parent);
    error->setObjectName(QStringLiteral("seed error"));
    error->setWordWrap(true);
    error->hide();
    QLabel* message = error;
    QObject::connect(edit, &QLineEdit::textChanged, field, [field, message, ok] {
        const bool sound = parse_seed(field->text()).has_value();
        if (ok)
            ok->setEnabled(sound);
        message->setVisible(!sound);
    });
}
