#pragma once

#include "modules.h"
#include "setup.h"

#include <QJsonObject>
#include <QStringList>

class SetupModel;

// The bridge's command line for a set-up, in one place: the window starts
// the bridge with it and starts it again whenever it comes out different.
// The options' names are the board library's (bridgeoptions.h), which the
// bridge reads them by.
class BridgeCommand
{
public:
    // Where the set-up's files for the bridge were written; each empty when
    // it could not be (the values then go out as read, a recording then
    // goes without its set-up).
    struct Files {
        QString conditioning;
        QString setup;
    };

    // The OSCQuery server (the sensors described on the network, with the
    // live page) that the window asks of the bridge: off unless chosen.
    struct OscQuery {
        // Beside the OSC port, for a port easy to remember.
        static constexpr quint16 defaultPort = 9877;

        bool on = false;
        quint16 port = defaultPort;
        // Open to other computers and phones, not this computer alone.
        bool beyondThisComputer = false;
    };

    // With simulate and at least one module chosen, the simulated board
    // plays the selection at the rate the board would keep; a played
    // recording takes the board's place; a recording records whichever
    // plays, with the set-up file in its header.
    // With oscQuery on, the bridge also describes the sensors on its port.
    static QStringList arguments(const Modules &modules, const SetupModel &model, const Files &files,
                                 const OscQuery &oscQuery);
    // The simulated boards' part of the command line, one per board of the
    // set-up; empty when no module is chosen, as there is nothing to play.
    static QStringList simulation(const Modules &modules, const Setup &setup);
    // The value given to option (a name of bridgeoptions.h) in a command
    // line made by arguments(); empty when it has none.
    static QString value(const QStringList &arguments, const char *option);
    // Whether a conditioning configuration assigns any channel to MIDI, as
    // the bridge reads it: one the bridge would refuse assigns none.
    static bool usesMidi(const QJsonObject &conditioning);
};
