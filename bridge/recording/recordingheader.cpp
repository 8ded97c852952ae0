/*
 * Builds and reads the JSON text at the front of a recording, with Qt's JSON classes and Setup
 * kept behind std::string. simulatedSetup() and setupFromFile() yield set-up JSON in the form
 * recordingHeader() embeds; setupOfRecording() takes it out again, and describeRecording() builds
 * on that. Text that does not parse becomes an empty object, so it ends the same way as a missing
 * field.
 */
#include "recordingheader.h"

#include "bridgeoptions.h"
#include "modules.h"
#include "setup.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString qt(const std::string &text)
{
    return QString::fromStdString(text);
}

} // namespace

std::string recordingHeader(const std::string &bridgeVersion, const std::string &setupJson)
{
    QJsonObject header{{"format", "zinto-recording"},
                       {"recordedBy", qt("ZintoOSC " + bridgeVersion)},
                       {"started", QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}};
    // Kept as a nested object, not as quoted text, because setupOfRecording() accepts nothing but
    // an object.
    if (!setupJson.empty())
        header.insert(QStringLiteral("setup"), QJsonDocument::fromJson(QByteArray::fromStdString(setupJson)).object());
    return QJsonDocument(header).toJson(QJsonDocument::Compact).toStdString();
}

std::string simulatedSetup(const std::vector<std::pair<std::string, std::string>> &selection, int rateHz)
{
    const Modules catalogue;
    Setup setup;
    setup.sampleRate = rateHz;
    // The part of a label before the separator names the board; a label without one gives an empty
    // name, which counts as a board of its own.
    const auto boardOf = [](const std::string &label) {
        const std::size_t slash = label.find(zintoboard::bridgeoption::simulateBoardSeparator);
        return slash == std::string::npos ? std::string() : label.substr(0, slash);
    };
    for (const auto &[label, name] : selection) {
        // A set-up holds one board.
        const std::string board = boardOf(label);
        // Labels of two boards, or some with a board and some without, give an empty result, which
        // recordingHeader() takes as no set-up known.
        if (board != boardOf(selection.front().first))
            return {};
        // As the window names them: labels in capitals, modules as the
        // catalogue writes them.
        const Module module = catalogue.moduleForName(qt(name));
        // The + 1 steps over the separator, so it has to be one character long. A name the
        // catalogue does not find is kept as it was given.
        setup.setModule(qt(label.substr(board.empty() ? 0 : board.size() + 1)).toUpper(),
                        module.name.isEmpty() ? qt(name) : module.name);
    }
    return setup.toJson().toStdString();
}

std::string setupFromFile(const std::string &path, std::string &error)
{
    Setup setup;
    QString why;
    if (!setup.load(qt(path), &why)) {
        error = why.toStdString();
        return {};
    }
    return setup.toJson().toStdString();
}

bool checkRecordingHeader(const std::string &path, const std::string &header, std::string &error)
{
    const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(header)).object();
    // A missing or non-text format reads as an empty string and fails here too.
    if (object.value(QLatin1String("format")).toString() == QLatin1String("zinto-recording"))
        return true;
    error = path + " is not a recording (its header is not a recording's header)";
    return false;
}

std::string setupOfRecording(const std::string &header)
{
    const QJsonValue setup = QJsonDocument::fromJson(QByteArray::fromStdString(header)).object().value(QLatin1String("setup"));
    return setup.isObject() ? QJsonDocument(setup.toObject()).toJson(QJsonDocument::Compact).toStdString() : std::string();
}

std::string describeRecording(const std::string &header)
{
    const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(header)).object();
    // Both texts go in with one arg() call, so that a %2 inside the first is not taken for a place
    // to fill. The defaults stand in for fields that are missing or not text.
    QString line = QStringLiteral("recorded %1 by %2")
                       .arg(object.value(QLatin1String("started")).toString(QStringLiteral("(time unknown)")),
                            object.value(QLatin1String("recordedBy")).toString(QStringLiteral("(unknown)")));
    const std::string setupJson = setupOfRecording(header);
    Setup setup;
    // The reason is not asked for: without a usable set-up the line simply ends after the time and
    // the recording program.
    if (setupJson.empty() || !setup.fromJson(QByteArray::fromStdString(setupJson), QStringLiteral("header"), nullptr))
        return line.toStdString();
    QStringList modules;
    // Connectors without a module are left out; two fitted ones give label=module, label=module,
    // then the rate.
    for (const QString &label : Setup::connectorLabels())
        if (setup.module(label) != Setup::noDevice)
            modules.append(label + QLatin1Char('=') + setup.module(label));
    line += QStringLiteral(", %1 at %2 Hz").arg(modules.isEmpty() ? QStringLiteral("no modules") : modules.join(QStringLiteral(", ")))
                .arg(setup.sampleRate);
    return line.toStdString();
}
