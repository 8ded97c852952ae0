/*
 * Builds the bridge's argument list from the set-up, the files written for it and the OSCQuery
 * choice. The result depends on these inputs alone, so two lists can be compared to see whether a
 * running bridge still fits. A played file takes precedence over simulation, and value() reads a
 * single option back out of a finished list.
 */
#include "bridgecommand.h"

#include "bridgeoptions.h"
#include "codegen.h"
#include "conditionjson.h"
#include "ratelimit.h"
#include "setupmodel.h"

#include <array>

namespace option = zintoboard::bridgeoption;

namespace {

// "--name", as the bridge reads it.
QString flag(const char *name)
{
    return QStringLiteral("--") + QLatin1String(name);
}

} // namespace

QStringList BridgeCommand::arguments(const Modules &modules, const SetupModel &model, const Files &files,
                                     const OscQuery &oscQuery)
{
    const Setup &setup = model.setup();
    QStringList arguments{flag(option::status)};
    for (const QString &destination : setup.destinations)
        arguments << flag(setup.bundleDestinations.contains(destination) ? option::bundleTo : option::to)
                  << destination;
    if (!files.conditioning.isEmpty()) {
        arguments << flag(option::config) << files.conditioning;
        // Asked for only along with the configuration file, as the MIDI assignments are in it.
        if (usesMidi(setup.conditioning))
            arguments << flag(option::midi);
    }
    if (!model.playFile().isEmpty()) {
        arguments << flag(option::replay) << model.playFile();
        if (model.loop())
            arguments << flag(option::loop);
    } else if (model.simulate()) {
        // Nothing to play: the bridge looks for the real board.
        arguments << simulation(modules, setup);
    }
    // Independent of the source above, so a replay or a simulation can be recorded too.
    if (!model.recordFile().isEmpty()) {
        arguments << flag(option::record) << model.recordFile();
        if (!files.setup.isEmpty())
            arguments << flag(option::setup) << files.setup;
    }
    if (oscQuery.on) {
        arguments << flag(option::oscquery) << QString::number(oscQuery.port);
        // Every IPv4 interface: phones and tablets on the stage network.
        if (oscQuery.beyondThisComputer)
            arguments << flag(option::oscqueryListen) << QStringLiteral("0.0.0.0");
    }
    return arguments;
}

// Each board's modules under its name (none for one unnamed board, as
// before there were several); the bridge takes one rate for every simulated
// board: the fastest board's, as the board would keep it.
QStringList BridgeCommand::simulation(const Modules &modules, const Setup &setup)
{
    QStringList played;
    int rate = 0;
    for (int b = 0; b < setup.boardCount(); ++b) {
        const QString name = setup.boardName(b);
        const QString prefix = name.isEmpty() ? QString() : name + QLatin1Char(option::simulateBoardSeparator);
        std::array<QString, Codegen::connectorCount> assignments;
        bool any = false;
        for (int k = 0; k < Codegen::connectorCount; ++k) {
            // Filled in even for a connector that is skipped below, because the rate check takes
            // the board's whole row.
            assignments[k] = setup.moduleAt(b, k);
            if (!Codegen::isDevice(assignments[k]))
                continue;
            // For connector A0 of a board "left" the value is the name, the board separator, A0,
            // the module separator and the module.
            played << flag(option::simulate)
                   << prefix + Setup::connectorLabels()[k] + QLatin1Char(option::simulateSeparator) + assignments[k];
            any = true;
        }
        // A board without devices has no say in the rate. Boards checked at 50 and 100 give 100.
        if (any)
            rate = qMax(rate, RateLimit::check(modules, assignments.data(), setup.board(b).sampleRate).rate);
    }
    // Without a simulated module the rate is left out as well.
    if (played.isEmpty())
        return played;
    return played << flag(option::rate) << QString::number(rate);
}

QString BridgeCommand::value(const QStringList &arguments, const char *option)
{
    // Matches the whole flag and takes the argument after it, so it suits only options that have a
    // value. A flag standing last gives an empty string.
    const int at = arguments.indexOf(flag(option));
    return at >= 0 ? arguments.value(at + 1) : QString();
}

bool BridgeCommand::usesMidi(const QJsonObject &conditioning)
{
    ConditioningConfig config;
    std::string refused;
    // The configuration is consulted only once it has been read without refusal.
    return readConditioning(conditioning, config, refused) && config.usesMidi();
}
