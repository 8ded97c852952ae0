/*
 * Turns a set-up into the bridge's arguments: status output and destinations first, then
 * conditioning, then the simulated modules with their rate. The same input gives the same list in
 * the same order, so two results can be compared to see whether anything changed.
 */
#include "bridgecommand.h"

#include "codegen.h"
#include "ratelimit.h"

#include <array>

QStringList BridgeCommand::arguments(const Modules &modules, const Setup &setup, bool simulate,
                                     const QString &conditioningFile)
{
    QStringList arguments{QStringLiteral("--status")};
    for (const QString &destination : setup.destinations)
        arguments << QStringLiteral("--to") << destination;
    if (!conditioningFile.isEmpty()) {
        arguments << QStringLiteral("--config") << conditioningFile;
        // MIDI is asked for only along with a conditioning file, since the channel assignments are
        // read from there.
        if (usesMidi(setup.conditioning))
            arguments << QStringLiteral("--midi");
    }
    if (!simulate)
        return arguments;
    std::array<QString, Codegen::connectorCount> assignments;
    QStringList played;
    for (int k = 0; k < Codegen::connectorCount; ++k) {
        // Empty connectors are stored too, as the rate check below gets the whole array.
        assignments[k] = setup.moduleAt(k);
        if (Codegen::isDevice(assignments[k]))
            played << QStringLiteral("--simulate") << Setup::connectorLabels()[k] + '=' + assignments[k];
    }
    // Nothing to play: the bridge looks for the real board.
    if (played.isEmpty())
        return arguments;
    const int rate = RateLimit::check(modules, assignments.data(), setup.sampleRate).rate;
    return arguments << played << QStringLiteral("--rate") << QString::number(rate);
}

bool BridgeCommand::usesMidi(const QJsonObject &conditioning)
{
    const QJsonObject connectors = conditioning.value(QStringLiteral("connectors")).toObject();
    // One channel with a "midi" key is enough, whatever its value. Missing or wrongly typed parts
    // read as empty objects, so they count as no MIDI.
    for (const QJsonValue &connector : connectors)
        for (const QJsonValue &channel : connector.toObject().value(QStringLiteral("channels")).toObject())
            if (channel.toObject().contains(QStringLiteral("midi")))
                return true;
    return false;
}
