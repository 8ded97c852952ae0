#include "modules.h"

#include "catalogue.h"

#include <QXmlStreamReader>

namespace {

bool sameText(const QStringRef &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

// The field of a module that an element name stands for, or null.
QString *fieldFor(const QStringRef &element, Module &module)
{
    if (sameText(element, "channels"))
        return &module.channels;
    if (sameText(element, "code"))
        return &module.code;
    if (sameText(element, "type"))
        return &module.type;
    if (sameText(element, "name"))
        return &module.name;
    if (sameText(element, "shortname"))
        return &module.shortname;
    return nullptr;
}

// Reads forward to the next character data that is not whitespace only; a
// null string when the document ends (or breaks off) first.
// The tokens passed over on the way (an empty element's end tag, the next
// element's start tag) are consumed: that is why an empty field element takes
// the text of the next field.
QString nextText(QXmlStreamReader &reader)
{
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isCharacters() && !reader.isWhitespace())
            return reader.text().toString();
    }
    return QString();
}

} // namespace

Modules::Modules()
{
    loadModules();
}

void Modules::loadModules()
{
    for (const zintoboard::Module &m : zintoboard::catalogue()) {
        Module module{QString::fromStdString(m.code), QString::fromLatin1(zintoboard::kindName(m.kind)),
                      QString::fromStdString(m.letters), QString::fromStdString(m.name),
                      QString::fromStdString(m.shortname), {}, {}};
        for (const zintoboard::Channel &channel : m.channels) {
            module.channelNames.append(QString::fromStdString(channel.name));
            module.channelUnits.append(QString::fromStdString(channel.unit));
        }
        modules.append(module);
    }
}

void Modules::loadFrom(QXmlStreamReader &reader)
{
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        const QStringRef element = reader.name();
        if (sameText(element, "device")) {
            modules.append(Module());
            continue;
        }
        Module scratch;
        // A field before the first device has no record to go to; it is read
        // past like any other and dropped.
        QString *field = fieldFor(element, modules.isEmpty() ? scratch : modules.last());
        if (field) {
            const QString text = nextText(reader);
            if (!text.isNull())
                *field = text;
        }
    }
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
