#pragma once

#include "modules.h"

#include <QString>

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

    // Rough time one pass of a driver takes on the board at 16 MHz, in
    // microseconds (the driver templates' file names).
    static int driverMicros(const QString &code);
};
