/*
 * Splits the text at '|' and each item at its first '=', then writes the value into the option its
 * key names. Items apply from left to right, so the later of two equal keys wins, and options not
 * named keep their defaults. An unknown key stops the program through qFatal, so a misspelt table
 * row can't pass unnoticed.
 */
#pragma once
// Point file options from a short text, as the tables of the tests give
// them: "x=time|y=3|weight=w|delimiter=;|comma=1|header=0|skip".
#include "pointfile/point_file.h"

#include <QString>
#include <QStringList>

inline VELK::Point_file_options options_from(const QString& text)
{
    VELK::Point_file_options o;
    for (const QString& item : text.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QString key = item.section(QLatin1Char('='), 0, 0);
        // Takes all that follows the first '=', so "delimiter==" gives "="; "skip" has no '=' and
        // gives an empty value.
        const QString value = item.section(QLatin1Char('='), 1);
        const VELK::Column_choice choice = VELK::column_choice(value.toStdString());
        // A delimiter needs at least one character, as at(0) reads it; for comma and header, toInt
        // turns text that is no number into 0.
        if (key == QLatin1String("x"))
            o.x = choice;
        else if (key == QLatin1String("y"))
            o.y = choice;
        else if (key == QLatin1String("weight"))
            o.weight = choice;
        else if (key == QLatin1String("sx"))
            o.sx = choice;
        else if (key == QLatin1String("sy"))
            o.sy = choice;
        else if (key == QLatin1String("rxy"))
            o.rxy = choice;
        else if (key == QLatin1String("excluded"))
            o.excluded = choice;
        else if (key == QLatin1String("delimiter"))
            o.delimiter = value == QLatin1String("tab")      ? '\t'
                          : value == QLatin1String("blanks") ? ' '
                                                             : value.at(0).toLatin1();
        else if (key == QLatin1String("comma"))
            o.decimal_comma = value.toInt();
        else if (key == QLatin1String("header"))
            o.header = value.toInt();
        else if (key == QLatin1String("skip"))
            o.skip_bad_rows = true;
        else
            qFatal("unknown option %s", qPrintable(key));
    }
    return o;
}
