/*
 * Reads and writes the program's persistent settings through short-lived QSettings objects, all
 * opened with the same two names, so nothing is cached here between calls. Values read back are
 * checked or replaced by defaults before they reach the caller, since the stored text may be
 * absent or edited. Writes go through store, which reports failure at once; the grouped writers
 * pass on the key that failed, and describe turns that key into words for the user.
 */
#include "windowsettings.h"

#include "codegen.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSettings>
#include <QStandardPaths>

namespace {

const char organisation[] = "org.zinto";
const char application[] = "ZINTOprog";

// These strings are the names in the users' stored settings: changing one makes the value saved
// under the old name unreachable.
const char sampleRateKey[] = "Sample Rate";
const char destinationsKey[] = "OSC Destinations";
const char bundlesKey[] = "OSC Bundle Destinations";
const char conditioningKey[] = "Conditioning";
const char lastSetupKey[] = "Last Set-up";
const char recentKey[] = "Recent Set-ups";
const char lastFolderKey[] = "Last Folder";
const char oscQueryKey[] = "OSCQuery";
const char oscQueryPortKey[] = "OSCQuery Port";
const char oscQueryBeyondKey[] = "OSCQuery Beyond This Computer";
const int recentCount = 8;

} // namespace

bool WindowSettings::store(const QString &key, const QVariant &value)
{
    QSettings store(organisation, application);
    // An unchanged value costs no write, and counts as success even where the store is read-only.
    if (store.contains(key) && store.value(key) == value)
        return true;
    store.setValue(key, value);
    // setValue alone only queues the change; sync forces the write, so that the status below tells
    // whether it worked.
    store.sync();
    return store.status() == QSettings::NoError;
}

bool WindowSettings::storeEach(std::initializer_list<std::pair<const char *, QVariant>> values, QString *failedKey)
{
    // Values before the failing one stay written; those after it are not tried.
    for (const auto &[key, value] : values)
        if (!store(key, value)) {
            *failedKey = key;
            return false;
        }
    return true;
}

QString WindowSettings::fileName()
{
    return QSettings(organisation, application).fileName();
}

QString WindowSettings::describe(const QString &key)
{
    // The texts are only marked for translation here and translated at each call, so the static
    // table does not fix the language. Several keys share one text because the user sees them as
    // one setting.
    static const std::pair<const char *, const char *> words[] = {
        {sampleRateKey, QT_TRANSLATE_NOOP("WindowSettings", "the sample rate")},
        {destinationsKey, QT_TRANSLATE_NOOP("WindowSettings", "the OSC output")},
        {bundlesKey, QT_TRANSLATE_NOOP("WindowSettings", "the OSC output")},
        {conditioningKey, QT_TRANSLATE_NOOP("WindowSettings", "the shaping of the values")},
        {lastSetupKey, QT_TRANSLATE_NOOP("WindowSettings", "the set-up to open at the next start")},
        {recentKey, QT_TRANSLATE_NOOP("WindowSettings", "the recent set-ups")},
        {lastFolderKey, QT_TRANSLATE_NOOP("WindowSettings", "the folder of the last chosen file")},
        {oscQueryKey, QT_TRANSLATE_NOOP("WindowSettings", "the sensors' description on the network")},
        {oscQueryPortKey, QT_TRANSLATE_NOOP("WindowSettings", "the sensors' description on the network")},
        {oscQueryBeyondKey, QT_TRANSLATE_NOOP("WindowSettings", "the sensors' description on the network")},
    };
    for (const auto &[name, text] : words)
        if (key == QLatin1String(name))
            return QCoreApplication::translate("WindowSettings", text);
    // A key without an entry is shown as it is.
    return key;
}

Setup WindowSettings::storedSetup()
{
    Setup setup;
    QSettings store(organisation, application);
    const int rate = store.value(sampleRateKey, setup.sampleRate).toInt();
    // A missing, unreadable or unsupported rate leaves the default of a new Setup in place.
    if (Codegen::sampleRates().contains(rate))
        setup.sampleRate = rate;
    const QStringList destinations = store.value(destinationsKey).toStringList();
    // With no stored destinations the defaults stay, and the stored bundle marks are not read.
    if (!destinations.isEmpty()) {
        setup.destinations = destinations;
        // Only marks of destinations still there: a set-up holds no others.
        for (const QString &bundled : store.value(bundlesKey).toStringList())
            if (destinations.contains(bundled) && !setup.bundleDestinations.contains(bundled))
                setup.bundleDestinations.append(bundled);
    }
    // Missing or malformed JSON gives an empty object, not an error.
    setup.conditioning = QJsonDocument::fromJson(store.value(conditioningKey).toString().toUtf8()).object();
    return setup;
}

bool WindowSettings::storeSetup(const Setup &setup, QString *failedKey)
{
    // The conditioning is kept as one compact JSON string, the form that storedSetup parses.
    return storeEach({
                         {sampleRateKey, setup.sampleRate},
                         {destinationsKey, setup.destinations},
                         {bundlesKey, setup.bundleDestinations},
                         {conditioningKey,
                          QString::fromUtf8(QJsonDocument(setup.conditioning).toJson(QJsonDocument::Compact))},
                     },
                     failedKey);
}

QString WindowSettings::lastSetup()
{
    return QSettings(organisation, application).value(lastSetupKey).toString();
}

QStringList WindowSettings::recentSetups()
{
    return QSettings(organisation, application).value(recentKey).toStringList();
}

bool WindowSettings::rememberSetup(const QString &path, QString *failedKey)
{
    QStringList recent = recentSetups();
    // Removing the path first moves a known file to the front instead of listing it twice: A, B, C
    // with B remembered becomes B, A, C. A ninth path pushes out the oldest.
    recent.removeAll(path);
    recent.prepend(path);
    if (!store(recentKey, QStringList(recent.mid(0, recentCount)))) {
        *failedKey = recentKey;
        return false;
    }
    // Written second: if this fails, the recent list already holds the path while the last set-up
    // is still the former one.
    if (!store(lastSetupKey, path)) {
        *failedKey = lastSetupKey;
        return false;
    }
    return true;
}

QString WindowSettings::lastFolder()
{
    const QString folder = QSettings(organisation, application).value(lastFolderKey).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

// The folder that holds the chosen file or folder, not the folder the
// dialog showed last: a name typed with a path of its own lies elsewhere.
bool WindowSettings::rememberChosen(const QString &path)
{
    return store(lastFolderKey, QFileInfo(path).absolutePath());
}

BridgeCommand::OscQuery WindowSettings::oscQuery()
{
    BridgeCommand::OscQuery oscQuery;
    QSettings store(organisation, application);
    oscQuery.on = store.value(oscQueryKey, oscQuery.on).toBool();
    // A port edited by hand into something else keeps the default.
    bool isNumber = false;
    const int port = store.value(oscQueryPortKey, oscQuery.port).toInt(&isNumber);
    // The range is checked before the narrowing: 70000 would otherwise wrap to port 4464.
    if (isNumber && port >= 1 && port <= 65535)
        oscQuery.port = quint16(port);
    oscQuery.beyondThisComputer = store.value(oscQueryBeyondKey, oscQuery.beyondThisComputer).toBool();
    return oscQuery;
}

bool WindowSettings::storeOscQuery(const BridgeCommand::OscQuery &oscQuery, QString *failedKey)
{
    return storeEach({{oscQueryKey, oscQuery.on},
                      {oscQueryPortKey, oscQuery.port},
                      {oscQueryBeyondKey, oscQuery.beyondThisComputer}},
                     failedKey);
}

QString WindowSettings::conditioningPath()
{
    // The generic location does not include the calling application's name, so both names are
    // added here. Only the path is built; no folder or file is created.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + '/' + organisation + '/'
           + application + "/conditioning.json";
}
