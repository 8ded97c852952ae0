#pragma once

#include "module.h"

#include <QVarLengthArray>

class QXmlStreamReader;

// The sensor modules that the application knows: the board library's
// catalogue, in Qt's types.
class Modules
{
public:
    Modules();

    void loadModules();

    QVarLengthArray<QString, 256> analogSensors() const;
    QVarLengthArray<QString, 256> digitalSensors() const;
    QVarLengthArray<QString, 256> i2cSensors() const;
    QVarLengthArray<QString, 256> uartSensors() const;

    Module moduleForName(const QString &name) const;

    // Appends the modules of a catalogue document from the given reader, as
    // Qt's XML reader takes it (tests read small documents of their own).
    void loadFrom(QXmlStreamReader &reader);

    const QVarLengthArray<Module, 256> &all() const { return modules; }

private:
    QVarLengthArray<QString, 256> namesOfType(const QString &type) const;

    QVarLengthArray<Module, 256> modules;
};
