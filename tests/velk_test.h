#pragma once
// Lets several Qt Test classes share one executable per folder: each test
// file registers its class with VELK_TEST(Class), and test_main.cpp runs them
// all in registration order, or those that the command line names.
#include <QObject>
#include <functional>
#include <vector>

namespace velk_test {

using Factory = std::function<QObject*()>;

struct Test_class {
    Factory make;
    const QMetaObject* meta;
    const char* file; // the source file that registered it, as the compiler names it
};

inline std::vector<Test_class>& registry()
{
    static std::vector<Test_class> classes;
    return classes;
}

struct Registrar {
    Registrar(Factory f, const QMetaObject* meta, const char* file)
    {
        registry().push_back({std::move(f), meta, file});
    }
};

} // namespace velk_test

#define VELK_TEST(Class)                                                                                     \
    static velk_test::Registrar velk_test_registrar_##Class([] { return static_cast<QObject*>(new Class); }, \
                                                            &Class::staticMetaObject, __FILE__);
