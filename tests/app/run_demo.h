#pragma once
// The program run as a command, without a display, for the tests of its
// command line.
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace velk_test {

struct Run {
    int status = -1;
    QByteArray out, err;
};

// The program with neither a display nor a platform chosen, started as
// program (the one built, or a link to it), its output written to output
// when that is given.
inline Run run_demo(const QStringList& arguments, const QByteArray& input = {}, const QString& output = {},
                    const QString& program = QStringLiteral(PCA_DEMO_PATH))
{
    QProcess demo;
    if (!output.isEmpty())
        demo.setStandardOutputFile(output);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    demo.setProcessEnvironment(env);
    demo.start(program, arguments);
    if (!demo.waitForStarted())
        return {};
    demo.write(input);
    demo.closeWriteChannel();
    if (!demo.waitForFinished(30000) || demo.exitStatus() != QProcess::NormalExit)
        return {};
    return {demo.exitCode(), demo.readAllStandardOutput(), demo.readAllStandardError()};
}

} // namespace velk_test

using velk_test::Run;
using velk_test::run_demo;
