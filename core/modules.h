#pragma once

#include "module.h"

#include <QVarLengthArray>

class QXmlStreamReader;

// The sensor modules that the application knows, read once from the
// catalogue document among the application's resources.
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

    // Reads a catalogue document from the given reader; loadModules() uses it
    // on the built-in document, tests on small documents of their own.
    void loadFrom(QXmlStreamReader &reader);

    const QVarLengthArray<Module, 256> &all() const { return modules; }

private:
    QVarLengthArray<QString, 256> namesOfType(const QString &type) const;

    QVarLengthArray<Module, 256> modules;
};
