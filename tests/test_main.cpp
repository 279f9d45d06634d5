// The main function of every test executable. Without names it runs every
// test class the executable holds. Names pick what runs:
//   tests_canvas Test_thread_pool          a class, by its name
//   tests_canvas test_thread_pool          the classes of a file, by its name
//   tests_canvas awake_only_when_a_run_follows   a test function, wherever it is
//   tests_canvas runs_back_to_back:tag     a function with one row of its data
// The options of Qt Test (-v2, -o, -functions, ...) go to every class run.
#include "velk_test.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaMethod>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {

// Qt Test's options that take the next argument as their value.
bool takes_value(const QByteArray& option)
{
    static const QSet<QByteArray> with_value = {
        "-o",          "-maxwarnings", "-eventdelay",   "-keydelay",     "-mousedelay",  "-seed",
        "-iterations", "-median",      "-minimumvalue", "-minimumtotal", "-perfcounter", "-repeat"};
    return with_value.contains(option);
}

bool has_function(const QMetaObject& meta, const QByteArray& name)
{
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod m = meta.method(i);
        if (m.methodType() == QMetaMethod::Slot && m.access() == QMetaMethod::Private && m.name() == name)
            return true;
    }
    return false;
}

// A name that picks a whole class: its own, or its file's without the
// ending, in any case.
bool names_class(const velk_test::Test_class& c, const QByteArray& name)
{
    const QString n = QString::fromUtf8(name);
    return n.compare(QLatin1String(c.meta->className()), Qt::CaseInsensitive) == 0
           || n.compare(QFileInfo(QString::fromUtf8(c.file)).completeBaseName(), Qt::CaseInsensitive) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Run by hand, outside CTest, the tests still need no display and find
    // the sources.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("VELK_SOURCE_DIR"))
        qputenv("VELK_SOURCE_DIR", VELK_DEFAULT_SOURCE_DIR);
    // Whatever the program keeps between runs goes to a folder of this run's
    // own: never the user's settings, and every run starts as a first run.
    QTemporaryDir config_home;
    if (!config_home.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home.path()));
    QApplication app(argc, argv);

    // The options for every class, and the names, each either a class (or
    // file) or a test function (with an optional ":row").
    QStringList options{QString::fromLocal8Bit(argv[0])};
    QList<QByteArray> names;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg.startsWith('-')) {
            options << QString::fromLocal8Bit(arg);
            if (takes_value(arg) && i + 1 < argc)
                options << QString::fromLocal8Bit(argv[++i]);
        } else {
            names << arg;
        }
    }

    struct Pick {
        const velk_test::Test_class* test;
        QStringList functions; // empty: all of them
    };
    std::vector<Pick> picks;
    bool unknown = false;
    for (const auto& c : velk_test::registry()) {
        Pick pick{&c, {}};
        bool picked = names.isEmpty();
        for (const QByteArray& name : names) {
            if (names_class(c, name)) {
                picked = true;
                pick.functions.clear();
                break;
            }
            if (has_function(*c.meta, name.left(name.indexOf(':') < 0 ? name.size() : name.indexOf(':')))) {
                picked = true;
                pick.functions << QString::fromUtf8(name);
            }
        }
        if (picked)
            picks.push_back(pick);
    }
    for (const QByteArray& name : names) {
        const QByteArray function = name.left(name.indexOf(':') < 0 ? name.size() : name.indexOf(':'));
        bool found = false;
        for (const auto& c : velk_test::registry())
            found = found || names_class(c, name) || has_function(*c.meta, function);
        if (!found) {
            std::fprintf(stderr, "%s: no test class, file or function named '%s' here\n", argv[0], name.constData());
            unknown = true;
        }
    }
    if (unknown)
        return 2;

    int failed = 0;
    for (const Pick& pick : picks) {
        std::unique_ptr<QObject> test(pick.test->make());
        failed += QTest::qExec(test.get(), options + pick.functions);
    }
    return failed == 0 ? 0 : 1;
}
