#pragma once
// The fit's summary at the status bar's right end. The pointer's
// coordinates, the status bar's message, come first: when both do not fit,
// the summary gives up room and is shortened with "…", and its tool tip
// then holds the whole.
#include <QLabel>

class QStatusBar;

class Fit_summary_label : public QLabel {
    Q_OBJECT
public:
    // Adds itself to bar as its permanent widget.
    explicit Fit_summary_label(QStatusBar* bar);

    void set_summary(const QString& text);
    // What the label shows: the summary, or its shortened form.
    QString shown_text() const;
    bool shortened() const { return shown_text() != text(); }

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;

private:
    // Narrows the label's room to what the status bar's message leaves.
    void leave_room_for_message();
    void update_tool_tip();

    QStatusBar* bar;
};
