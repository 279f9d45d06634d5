#include "app/fit_summary_label.h"

#include <QPainter>
#include <QStatusBar>
#include <QStyle>

namespace {

// The status bar draws its message from this far in from its left edge and
// stops this far before its first permanent widget (the toolkit's layout),
// with a little slack for rounding.
constexpr int message_left = 6;
constexpr int message_right_gap = 2 + 2;

} // namespace

Fit_summary_label::Fit_summary_label(QStatusBar* bar_) : QLabel(bar_), bar(bar_)
{
    setTextFormat(Qt::PlainText);
    // A gap between the coordinates and the summary's first word.
    setContentsMargins(16, 0, 4, 0);
    bar->addPermanentWidget(this);
    connect(bar, &QStatusBar::messageChanged, this, [this] { leave_room_for_message(); });
}

void Fit_summary_label::set_summary(const QString& text)
{
    setText(text);
    update_tool_tip();
    update();
}

QString Fit_summary_label::shown_text() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize Fit_summary_label::minimumSizeHint() const
{
    // As little as the first character and "…": the message may need the rest.
    const QMargins m = contentsMargins();
    return QSize(m.left() + m.right() + fontMetrics().horizontalAdvance(text().left(1) + QChar(0x2026)),
                 QLabel::minimumSizeHint().height());
}

void Fit_summary_label::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    style()->drawItemText(&p, contentsRect(), int(alignment()), palette(), isEnabled(), shown_text(), foregroundRole());
}

void Fit_summary_label::resizeEvent(QResizeEvent* e)
{
    QLabel::resizeEvent(e);
    update_tool_tip();
    leave_room_for_message();
}

void Fit_summary_label::moveEvent(QMoveEvent* e)
{
    QLabel::moveEvent(e);
    leave_room_for_message();
}

void Fit_summary_label::leave_room_for_message()
{
    // The summary stays at the status bar's right end, so its right edge
    // stays put: from there it may reach left to where the message ends.
    const QString message = bar->currentMessage();
    int most = QWIDGETSIZE_MAX;
    if (!message.isEmpty()) {
        qsizetype visible = message.size();
        while (visible > 0 && message[visible - 1].isSpace())
            --visible;
        const int message_end = message_left + bar->fontMetrics().horizontalAdvance(message.left(visible));
        most = std::max(minimumSizeHint().width(), geometry().right() + 1 - message_end - message_right_gap);
    }
    if (maximumWidth() != most)
        setMaximumWidth(most);
}

void Fit_summary_label::update_tool_tip() { setToolTip(shortened() ? text() : QString()); }
