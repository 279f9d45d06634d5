#include "app/figure.h"

#include <QPainter>

void default_axis_titles(QString& x_title, QString& y_title)
{
    x_title = QStringLiteral("x");
    y_title = QStringLiteral("y");
}

void draw_figure(QPainter&, const QRectF&, VELK::Qt_widget&, const Fit_overlays*, const Figure_options&) {}

bool export_figure(VELK::Qt_widget&, const Fit_overlays*, const QString& file, const Figure_options&, QString& error)
{
    error = file + QStringLiteral(": figures are not built yet");
    return false;
}

Figure_layout figure_layout(const QRectF& area, VELK::Qt_widget&, const Fit_overlays*, const Figure_options&)
{
    Figure_layout layout;
    layout.frame = area;
    return layout;
}
