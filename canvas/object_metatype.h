#pragma once
// Lets VELK::Object travel through signals and slots. Every header that
// declares a signal or slot carrying an Object includes this one, so the
// meta-type is declared before any use.
#include "kernel/object.h"

#include <QMetaType>

Q_DECLARE_METATYPE(VELK::Object)
