/*
 * Copies the board library's catalogue into Qt strings once, at construction, and answers lookups
 * by linear search over that list. Type and name comparisons ignore case, and results come back in
 * catalogue order.
 */
#include "modules.h"

#include "catalogue.h"

Modules::Modules()
{
    loadModules();
}

void Modules::loadModules()
{
    // Each entry keeps a pointer to the catalogue's own record, so the catalogue must outlive
    // every Module copied from here. Entries are appended without clearing, so a second call would
    // list each module twice.
    for (const zintoboard::Module &m : zintoboard::catalogue())
        modules.append(Module{QString::fromStdString(m.code), QString::fromLatin1(zintoboard::kindName(m.kind)),
                              QString::fromStdString(m.letters), QString::fromStdString(m.name),
                              QString::fromStdString(m.shortname), &m});
}

QVarLengthArray<QString, 256> Modules::namesOfType(const QString &type) const
{
    QVarLengthArray<QString, 256> names;
    for (const Module &module : modules) {
        if (module.type.compare(type, Qt::CaseInsensitive) == 0)
            names.append(module.name);
    }
    return names;
}

QVarLengthArray<QString, 256> Modules::analogSensors() const
{
    return namesOfType(QStringLiteral("analog"));
}

QVarLengthArray<QString, 256> Modules::digitalSensors() const
{
    return namesOfType(QStringLiteral("digital"));
}

QVarLengthArray<QString, 256> Modules::i2cSensors() const
{
    return namesOfType(QStringLiteral("i2c"));
}

QVarLengthArray<QString, 256> Modules::uartSensors() const
{
    return namesOfType(QStringLiteral("uart"));
}

Module Modules::moduleForName(const QString &name) const
{
    for (const Module &module : modules) {
        if (module.name.compare(name, Qt::CaseInsensitive) == 0)
            return module;
    }
    return Module();
}
