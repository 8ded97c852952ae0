#pragma once

#include "modules.h"

#include <QString>
#include <QVector>

// Whether the board can keep a sample rate with the modules assigned to the
// sixteen connectors, and if not, which connector limits it and to what.
// A pass of the loop must fit its period, and so must the HID reports it
// sends: the host fetches one report (ten records) per millisecond.
class RateLimit
{
public:
    struct Result
    {
        int rate = 0;      // the highest sample rate up to the one asked that is kept
        int connector = 0; // 1..16: the connector that limits it; 0 when the rate is kept
    };

    // assignments: sixteen display names or "No Device", in connector order.
    static Result check(const Modules &modules, const QString *assignments, int rate);
    // Empty when the rate is kept, otherwise a sentence for the user.
    static QString describe(const Modules &modules, const QString *assignments, int rate);

    // The driver facts below are the board's driver table's, by the driver
    // templates' file names (a module's code).

    // Whether the driver has a poll(): the on/off modules, whose changes
    // leave between passes without waiting for the next one.
    static bool polled(const QString &code);
    // The connectors (1..16) after whose driver the sketch's loop polls the
    // on/off modules: wherever the drivers since the last poll take
    // pollGapMicros or more and another driver follows, so that a change
    // waits about that long at most during a pass. Empty without on/off
    // modules.
    static QVector<int> pollsAfter(const Modules &modules, const QString *assignments);
    static constexpr int pollGapMicros = 500;

    // Whether the driver waits for an echo (the ultrasonic ranger): by
    // interrupt where echoByInterrupt says so, else in the loop.
    static bool waitsForEcho(const QString &code);
    // Whether a ranger on connector index (0..15) has its echo timed by
    // interrupt with these modules: the board's rule, given whether any
    // I2C module is in use.
    static bool echoByInterrupt(const QString *assignments, int index);
    // Empty unless a ranger waits for its echo in the loop; then a sentence
    // for the user naming it and the connectors where a ranger does not.
    static QString echoWaitNote(const Modules &modules, const QString *assignments);
};
