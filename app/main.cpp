#include "app/my_window.h"
#include "app/point_store.h"
#include "app/program_files.h"
#include "app/settings.h"

#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The settings file's place: ~/.config/pca-demo/pca-demo.conf.
    QCoreApplication::setOrganizationName(QStringLiteral("pca-demo"));
    QCoreApplication::setApplicationName(QStringLiteral("pca-demo"));
    // Every window without an icon of its own: help windows, dialogs, and
    // the windows of "New Window".
    QApplication::setWindowIcon(program_icon());

    QCommandLineParser parser;
    const QCommandLineOption reset_option(
        QStringLiteral("reset-settings"),
        QStringLiteral("Start as on the first run: forget the window's place and size, the last folder and the "
                       "menus' toggles."));
    parser.addOption(reset_option);
    if (!parser.parse(QCoreApplication::arguments())) {
        std::fprintf(stderr, "pca-demo: %s\n", qPrintable(parser.errorText()));
        return 2;
    }
    if (parser.isSet(reset_option))
        reset_settings();

    MyWindow window(500, 500);
    restore_window_geometry(window, QLatin1String(first_window_geometry_key));
    show_as_first_window(window);
    change_count = -1;
    const int status = app.exec();
    save_window_geometry(window, QLatin1String(first_window_geometry_key));
    return status;
}
