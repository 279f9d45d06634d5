#include "app/point_store.h"

std::list<Point> point_store;
std::int32_t change_count = 0;
const QString demo_title = QStringLiteral("Principal Component Analysis");
