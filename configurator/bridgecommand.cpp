#include "bridgecommand.h"

#include "codegen.h"
#include "ratelimit.h"
#include "setupmodel.h"

#include <array>

QStringList BridgeCommand::arguments(const Modules &modules, const SetupModel &model, const Files &files)
{
    const Setup &setup = model.setup();
    QStringList arguments{QStringLiteral("--status")};
    for (const QString &destination : setup.destinations)
        arguments << QStringLiteral("--to") << destination;
    if (!files.conditioning.isEmpty()) {
        arguments << QStringLiteral("--config") << files.conditioning;
        if (usesMidi(setup.conditioning))
            arguments << QStringLiteral("--midi");
    }
    if (!model.playFile().isEmpty()) {
        arguments << QStringLiteral("--replay") << model.playFile();
        if (model.loop())
            arguments << QStringLiteral("--loop");
    } else if (model.simulate()) {
        // Nothing to play: the bridge looks for the real board.
        arguments << simulation(modules, setup);
    }
    if (!model.recordFile().isEmpty()) {
        arguments << QStringLiteral("--record") << model.recordFile();
        if (!files.setup.isEmpty())
            arguments << QStringLiteral("--setup") << files.setup;
    }
    return arguments;
}

QStringList BridgeCommand::simulation(const Modules &modules, const Setup &setup)
{
    std::array<QString, Codegen::connectorCount> assignments;
    QStringList played;
    for (int k = 0; k < Codegen::connectorCount; ++k) {
        assignments[k] = setup.moduleAt(k);
        if (Codegen::isDevice(assignments[k]))
            played << QStringLiteral("--simulate") << Setup::connectorLabels()[k] + '=' + assignments[k];
    }
    if (played.isEmpty())
        return played;
    const int rate = RateLimit::check(modules, assignments.data(), setup.sampleRate).rate;
    return played << QStringLiteral("--rate") << QString::number(rate);
}

bool BridgeCommand::usesMidi(const QJsonObject &conditioning)
{
    const QJsonObject connectors = conditioning.value(QStringLiteral("connectors")).toObject();
    for (const QJsonValue &connector : connectors)
        for (const QJsonValue &channel : connector.toObject().value(QStringLiteral("channels")).toObject())
            if (channel.toObject().contains(QStringLiteral("midi")))
                return true;
    return false;
}
