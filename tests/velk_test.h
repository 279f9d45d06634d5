#pragma once
// Lets several Qt Test classes share one executable per folder: each test
// file registers its class with VELK_TEST(Class), and test_main.cpp runs them
// all in registration order.
#include <QObject>
#include <functional>
#include <vector>

namespace velk_test {

using Factory = std::function<QObject*()>;

inline std::vector<Factory>& registry()
{
    static std::vector<Factory> factories;
    return factories;
}

struct Registrar {
    explicit Registrar(Factory f) { registry().push_back(std::move(f)); }
};

} // namespace velk_test

#define VELK_TEST(Class) \
    static velk_test::Registrar velk_test_registrar_##Class([] { return static_cast<QObject*>(new Class); });
