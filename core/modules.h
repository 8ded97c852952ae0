#pragma once

#include "module.h"

#include <QVarLengthArray>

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

    // Any case; an empty record for a name the catalogue does not know.
    Module moduleForName(const QString &name) const;

    const QVarLengthArray<Module, 256> &all() const { return modules; }

private:
    QVarLengthArray<QString, 256> namesOfType(const QString &type) const;

    QVarLengthArray<Module, 256> modules;
};
