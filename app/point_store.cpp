/*
 * Holds the shared points and their change counter, and makes and checks the keys that show
 * whether a kept result still matches them.
 */
#include "app/point_store.h"

Point_list point_store;
std::int32_t change_count = 0;
const QString demo_title = QStringLiteral("Principal Component Analysis");

Store_key Store_key::now()
{
    if (point_store.empty())
        return {change_count, 0, Point(), Point()};
    return {change_count, point_store.size(), point_store.front(), point_store.back()};
}

bool Store_key::current() const
{
    if (count != change_count || size != point_store.size())
        return false;
    // The sizes match by now, so an empty store passes without reading a front or back it lacks.
    return point_store.empty() || (first.identical(point_store.front()) && last.identical(point_store.back()));
}
