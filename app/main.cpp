#include "app/command_line.h"
#include "app/early_read.h"
#include "app/export_command.h"
#include "app/my_window.h"
#include "app/point_store.h"
#include "app/program_files.h"
#include "app/settings.h"
#include "app/translation.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStringList>

#include <optional>

int main(int argc, char** argv)
{
    // The command line is read before any application object exists: a fit
    // printed on the terminal must not need a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const Command_line command = parse_command_line(arguments);
    if (command.mode != Command_line::Mode::window) {
        QCoreApplication app(argc, argv);
        set_application_names();
        return run_command_line(command, stdout, stderr);
    }

    if (exports_figure(command)) {
        // A figure for a script needs no display: offscreen unless a
        // platform was chosen.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !arguments.contains(QStringLiteral("-platform")))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        quiet_offscreen_notices();
        QApplication app(argc, argv);
        set_application_names();
        return run_export_command(command, stderr);
    }

    // The files given are read while the program starts and builds its
    // window, which takes what was read when it opens them.
    std::optional<Early_read> early;
    if (!command.files.isEmpty())
        early.emplace(command.files);
    QApplication app(argc, argv);
    set_application_names();
    // Before any window: its texts are translated as they are made.
    install_translations();
    // Every window without an icon of its own: help windows, dialogs, and
    // the windows of "New Window".
    QApplication::setWindowIcon(program_icon());
    if (command.reset_settings)
        reset_settings();

    MyWindow window(500, 500);
    restore_window_geometry(window, QLatin1String(first_window_geometry_key));
    show_as_first_window(window);
    change_count = -1;
    if (!command.files.isEmpty())
        window.open_files(command.files, false);
    // What the window did not take is no longer needed.
    early.reset();
    const int status = app.exec();
    save_window_geometry(window, QLatin1String(first_window_geometry_key));
    return status;
}
