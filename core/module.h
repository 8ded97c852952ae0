#pragma once

#include "catalogue.h"

#include <QString>
#include <QStringList>

// One sensor module of the catalogue in Qt's types: a view of the board
// library's record, holding the strings that Qt code compares and writes.
// Everything else about the module (each channel's name, unit and natural
// range) is read from the record, so the view loses nothing. An empty
// Module (empty strings, no record) is what lookups return when nothing
// matches.
struct Module
{
    QString code;      // file name of the firmware driver template
    QString type;      // "analog", "digital", "i2c" or "uart"
    QString channels;  // one value letter per channel ("f", "b", ...)
    QString name;      // display name, unique within the catalogue
    QString shortname; // name used in generated code and connector names
    const zintoboard::Module *record = nullptr;

    // A channel's name ("x", "distance") and unit ("g", "cm" or ""); empty
    // for a channel the module does not have.
    QString channelName(int channel) const;
    QString channelUnit(int channel) const;
    QStringList channelNames() const;
};
