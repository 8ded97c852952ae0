#pragma once

#include <QString>
#include <QStringList>

// One sensor module of the catalogue. An empty Module (all fields empty) is
// what lookups return when nothing matches.
struct Module
{
    QString code;      // file name of the firmware driver template
    QString type;      // "analog", "digital", "i2c" or "uart"
    QString channels;  // one value letter per channel ("f", "b", ...)
    QString name;      // display name, unique within the catalogue
    QString shortname; // name used in generated code and connector names
    // Per channel, from the board library: "x", "distance"; "g", "cm" or "".
    QStringList channelNames;
    QStringList channelUnits;
};
