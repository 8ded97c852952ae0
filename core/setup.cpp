#include "setup.h"

#include "boardfacts.h"
#include "catalogue.h"
#include "connectors.h"
#include "destination.h"
#include "modules.h"
#include "safewrite.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

const QString formatName = QStringLiteral("zinto-setup");

bool isSampleRate(int hz)
{
    return std::find(zintoboard::sampleRates.begin(), zintoboard::sampleRates.end(), hz) != zintoboard::sampleRates.end();
}

// "100, 200, 500 or 1000"
QString sampleRateList()
{
    QStringList rates;
    for (int rate : zintoboard::sampleRates)
        rates << QString::number(rate);
    const QString last = rates.takeLast();
    return rates.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

bool isDevice(const QString &selection)
{
    return zintoboard::isDevice(selection.toStdString());
}

const Modules &catalogue()
{
    static const Modules modules;
    return modules;
}

} // namespace

const QString Setup::noDevice = QString::fromLatin1(zintoboard::noDevice);

const QStringList &Setup::connectorLabels()
{
    static const QStringList labels = [] {
        QStringList list;
        for (const zintoboard::Connector &connector : zintoboard::connectors)
            list << QString::fromLatin1(connector.label);
        return list;
    }();
    return labels;
}

Setup::Setup()
    : destinations{QStringLiteral("%1:%2").arg(QLatin1String(zintoboard::defaultHost)).arg(zintoboard::defaultPort)}
{
    for (int i = 0; i < zintoboard::connectorCount; ++i)
        modules << noDevice;
}

QString Setup::module(const QString &label) const
{
    return modules.value(connectorLabels().indexOf(label));
}

bool Setup::setModule(const QString &label, const QString &module)
{
    const int index = connectorLabels().indexOf(label);
    if (index < 0)
        return false;
    modules[index] = module;
    return true;
}

void Setup::takeSelection(const Setup &other)
{
    modules = other.modules;
    sampleRate = other.sampleRate;
}

bool Setup::fromJson(const QByteArray &document, const QString &source, QString *error)
{
    const auto fail = [&](const QString &what) {
        if (error)
            *error = what;
        return false;
    };
    const QString notASetup = QStringLiteral("%1 is not a ZINTO set-up").arg(source);

    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(document, &parseError);
    const QJsonObject root = json.object();
    if (parseError.error != QJsonParseError::NoError || !json.isObject()
        || root.value(QLatin1String("format")).toString() != formatName)
        return fail(notASetup + QLatin1Char('.'));

    const QJsonValue versionValue = root.value(QLatin1String("version"));
    const int version = versionValue.toInt(0);
    if (!versionValue.isDouble() || version < 1)
        return fail(notASetup + QStringLiteral(": it has no valid format version."));
    if (version > formatVersion)
        return fail(QStringLiteral("%1 comes from a newer ZINTO (set-up format %2); this one reads format %3.")
                        .arg(source)
                        .arg(version)
                        .arg(formatVersion));

    // Fields left out take their defaults, so that a hand-written file can
    // name just the connectors it uses.
    Setup read;
    const QJsonValue connectorsValue = root.value(QLatin1String("connectors"));
    if (!connectorsValue.isUndefined() && !connectorsValue.isObject())
        return fail(notASetup + QStringLiteral(": \"connectors\" is not an object."));
    const QJsonObject connectors = connectorsValue.toObject();
    for (auto it = connectors.begin(); it != connectors.end(); ++it) {
        const int index = connectorLabels().indexOf(it.key());
        if (index < 0)
            return fail(QStringLiteral("%1 names an unknown connector \"%2\".").arg(source, it.key()));
        if (!it.value().isString())
            return fail(notASetup + QStringLiteral(": the module on %1 is not a name.").arg(it.key()));
        const QString name = it.value().toString();
        if (!isDevice(name))
            continue;
        const Module module = catalogue().moduleForName(name);
        if (module.name.isEmpty())
            return fail(QStringLiteral("%1 names an unknown module \"%2\" on %3.").arg(source, name, it.key()));
        const QLatin1String kind(zintoboard::kindName(zintoboard::connectors[index].kind));
        if (module.type != kind)
            return fail(QStringLiteral("%1 puts \"%2\" on %3, which takes %4 modules only.")
                            .arg(source, module.name, it.key(), kind));
        read.modules[index] = module.name; // the catalogue's spelling
    }

    const QJsonValue rateValue = root.value(QLatin1String("sampleRate"));
    if (!rateValue.isUndefined()) {
        read.sampleRate = rateValue.toInt(0);
        if (!rateValue.isDouble() || !isSampleRate(read.sampleRate))
            return fail(QStringLiteral("%1 has an unsupported sample rate; use %2 Hz.").arg(source, sampleRateList()));
    }

    const QJsonValue destinationsValue = root.value(QLatin1String("destinations"));
    if (!destinationsValue.isUndefined()) {
        if (!destinationsValue.isArray())
            return fail(notASetup + QStringLiteral(": \"destinations\" is not a list."));
        read.destinations.clear();
        for (const QJsonValue &destination : destinationsValue.toArray()) {
            if (!destination.isString())
                return fail(notASetup + QStringLiteral(": a destination is not a text."));
            zintoboard::Destination parsed;
            std::string problem;
            if (!zintoboard::parseDestination(destination.toString().toStdString(), parsed, problem))
                return fail(QStringLiteral("%1 has a bad %2.").arg(source, QString::fromStdString(problem)));
            read.destinations << destination.toString();
        }
    }

    const QJsonValue bundlesValue = root.value(QLatin1String("bundles"));
    if (!bundlesValue.isUndefined() && !bundlesValue.isArray())
        return fail(notASetup + QStringLiteral(": \"bundles\" is not a list."));
    for (const QJsonValue &destination : bundlesValue.toArray()) {
        if (!read.destinations.contains(destination.toString()))
            return fail(QStringLiteral("%1 sends bundles to %2, which is not among its destinations.")
                            .arg(source, destination.isString() ? destination.toString()
                                                                : QStringLiteral("a destination that is no text")));
        if (!read.bundleDestinations.contains(destination.toString()))
            read.bundleDestinations << destination.toString();
    }

    const QJsonValue conditioningValue = root.value(QLatin1String("conditioning"));
    if (!conditioningValue.isUndefined() && !conditioningValue.isObject())
        return fail(notASetup + QStringLiteral(": \"conditioning\" is not an object."));
    read.conditioning = conditioningValue.toObject();

    *this = read;
    return true;
}

QByteArray Setup::toJson() const
{
    QJsonObject connectors;
    for (int i = 0; i < zintoboard::connectorCount; ++i) {
        if (isDevice(modules[i]))
            connectors.insert(connectorLabels()[i], modules[i]);
    }
    QJsonObject root;
    root.insert(QLatin1String("format"), formatName);
    root.insert(QLatin1String("version"), formatVersion);
    root.insert(QLatin1String("connectors"), connectors);
    root.insert(QLatin1String("sampleRate"), sampleRate);
    root.insert(QLatin1String("destinations"), QJsonArray::fromStringList(destinations));
    if (!bundleDestinations.isEmpty())
        root.insert(QLatin1String("bundles"), QJsonArray::fromStringList(bundleDestinations));
    root.insert(QLatin1String("conditioning"), conditioning);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Checked before opening: a FIFO would block the open, and a device or a
// huge file would be read for as long as it gives bytes. The read itself is
// bounded too, for a file that grows meanwhile.
bool Setup::read(const QString &path, QByteArray *document, QString *error)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return fail(QStringLiteral("Cannot read %1: it is not a regular file.").arg(path));
    if (info.size() > maxFileSize)
        return fail(QStringLiteral("Cannot read %1: at %2 bytes it is larger than a set-up can be (1 MiB).")
                        .arg(path)
                        .arg(info.size()));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Cannot read %1: %2.").arg(path, file.errorString()));
    *document = file.read(maxFileSize + 1);
    if (file.error() != QFileDevice::NoError)
        return fail(QStringLiteral("Cannot read %1: %2.").arg(path, file.errorString()));
    if (document->size() > maxFileSize)
        return fail(QStringLiteral("Cannot read %1: it is larger than a set-up can be (1 MiB).").arg(path));
    return true;
}

bool Setup::load(const QString &path, QString *error)
{
    QByteArray document;
    return read(path, &document, error) && fromJson(document, path, error);
}

bool Setup::save(const QString &path, QString *error) const
{
    QString why;
    if (writeWholeFile(path, toJson(), &why))
        return true;
    if (error)
        *error = QStringLiteral("Cannot save %1: %2.").arg(path, why);
    return false;
}

bool Setup::uniqueI2cModules() const
{
    QStringList used;
    for (int i = 0; i < zintoboard::connectorCount; ++i) {
        if (zintoboard::connectors[i].kind != zintoboard::Kind::I2c || !isDevice(modules[i]))
            continue;
        if (used.contains(modules[i], Qt::CaseInsensitive))
            return false;
        used << modules[i];
    }
    return true;
}

int Setup::receiverPort() const
{
    zintoboard::Destination first;
    std::string problem;
    if (destinations.isEmpty() || !zintoboard::parseDestination(destinations.first().toStdString(), first, problem))
        return defaultPort;
    return first.port;
}

bool Setup::operator==(const Setup &other) const
{
    return modules == other.modules && sampleRate == other.sampleRate && destinations == other.destinations
        && bundleDestinations == other.bundleDestinations && conditioning == other.conditioning;
}
