/*
 * Searches for the help pages in a fixed order and builds the window icon from embedded images. A
 * folder counts only when it holds index.html as a file, so a missing or empty one is passed over.
 */
#include "app/program_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>

#include <cstdio>

const char* const help_dir_variable = "PCA_DEMO_HELP_DIR";

namespace {

const char* const index_page = "index.html";

bool holds_index(const QString& folder) { return QFileInfo(QDir(folder).filePath(QLatin1String(index_page))).isFile(); }

} // namespace

Help_location help_location()
{
    const QString named = qEnvironmentVariable(help_dir_variable);
    if (!named.isEmpty()) {
        if (holds_index(named))
            return {QLatin1String(index_page), QDir(named).absolutePath()};
        // Said once per look-up, which is once per help window.
        std::fprintf(stderr, "%s: %s=%s holds no %s; looking in the usual places\n",
                     qPrintable(QCoreApplication::applicationName()), help_dir_variable, qPrintable(named), index_page);
    }
    const QString home = QStringLiteral("help/index.html");
    const QString exe_dir = QCoreApplication::applicationDirPath();
    if (!exe_dir.isEmpty()) {
        const QDir dir(exe_dir);
        // The first base that fits wins. With the executable in /opt/x/bin the second is
        // /opt/x/share/pca-demo, once cleanPath has dropped the "bin/..".
        for (const QString& base : {dir.absolutePath(), dir.absoluteFilePath(QStringLiteral("../share/pca-demo"))})
            if (holds_index(base + QLatin1String("/help")))
                return {home, QDir::cleanPath(base)};
    }
    // Not checked for index.html, so a caller can get this relative place when there are no help
    // pages at all.
    return {home, QStringLiteral(".")};
}

QIcon program_icon()
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/pca-demo-48.png"), QSize(48, 48));
    icon.addFile(QStringLiteral(":/icons/pca-demo-256.png"), QSize(256, 256));
    return icon;
}
