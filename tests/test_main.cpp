#include "velk_test.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

int main(int argc, char** argv)
{
    // Whatever the program keeps between runs goes to a folder of this run's
    // own: never the user's settings, and every run starts as a first run.
    QTemporaryDir config_home;
    if (!config_home.isValid())
        return 1;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config_home.path()));
    QApplication app(argc, argv);
    int failed = 0;
    for (const auto& make : velk_test::registry()) {
        std::unique_ptr<QObject> test(make());
        failed += QTest::qExec(test.get(), argc, argv);
    }
    return failed == 0 ? 0 : 1;
}
