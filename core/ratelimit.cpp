/*
 * Estimates the time and the number of values one pass of the board's loop costs, and derives from
 * them the highest listed sample rate that can be kept. loadOf() adds up the drivers, records and
 * polls of a selection, and keptRate() tests that load against the listed rates. check() repeats
 * this with each used connector left out to find the one to blame, and describe() puts the result
 * into words. The echo functions apply the board library's interrupt rule to the same array of
 * assignments.
 */
#include "ratelimit.h"

#include "boardfacts.h"
#include "catalogue.h"
#include "connectors.h"
#include "drivers.h"
#include "hidreport.h"

#include <QCoreApplication>

#include <algorithm>
#include <iterator>

namespace {

using zintoboard::connectorCount;

// Per pass, apart from the drivers: the loop, the flush and pacing.
constexpr int passMicros = 40;
// One poll of the on/off modules: the call, and each module's read
// (measured in simavr: 5.7 us with one module, 31.9 us with seven).
constexpr int pollMicros = 2;
// Each poll reads every on/off module, so the cost is a product: two polls with three such modules
// take 2 * (2 + 3 * 5) = 34 us.
constexpr int pollMicrosPerModule = 5;
// On the board, per report handed to the USB controller.
constexpr int reportMicros = 20;
constexpr int recordsPerReport = hidreport::recordsPerReport;

bool isDevice(const QString &assignment)
{
    return zintoboard::isDevice(assignment.toStdString());
}

const zintoboard::Driver &driverOf(const QString &code)
{
    return zintoboard::driverFor(code.toStdString());
}

struct Load
{
    int micros = passMicros;
    int records = 0;
};

// Leaves out connector number `skipped`, counted from 1, so 0 leaves out none. The remaining
// assignments are copied into `kept` because pollsAfter() must place its polls for the reduced
// selection; removing a slow driver can remove a poll as well.
Load loadOf(const Modules &modules, const QString *assignments, int skipped)
{
    QString kept[connectorCount];
    std::fill(std::begin(kept), std::end(kept), QString::fromLatin1(zintoboard::noDevice));
    Load load;
    int polledModules = 0;
    for (int i = 0; i < connectorCount; ++i) {
        if (i + 1 == skipped || !isDevice(assignments[i]))
            continue;
        kept[i] = assignments[i];
        const Module module = modules.moduleForName(assignments[i]);
        const zintoboard::Driver &driver = driverOf(module.code);
        load.micros += driver.micros;
        load.records += module.channels.size();
        polledModules += driver.polled;
    }
    const int polls = RateLimit::pollsAfter(modules, kept).size();
    load.micros += polls * (pollMicros + polledModules * pollMicrosPerModule);
    return load;
}

int reportsOf(const Load &load)
{
    // Rounds up: with ten records per report, 10 records need one report and 11 need two, while no
    // records need none.
    return (load.records + recordsPerReport - 1) / recordsPerReport;
}

// One pass, drivers and reports, within the period.
bool passFits(const Load &load, int rate)
{
    // The period is in whole microseconds, 2000 at 500 Hz, and the rate must not be 0.
    return load.micros + reportsOf(load) * reportMicros <= 1000000 / rate;
}

// The host fetches one report a millisecond.
bool reportsFit(const Load &load, int rate)
{
    // At 500 Hz the period holds two reports, so 20 records fit and 21 do not.
    return reportsOf(load) * 1000 <= 1000000 / rate;
}

bool keeps(const Load &load, int rate)
{
    return passFits(load, rate) && reportsFit(load, rate);
}

// The highest listed rate up to `rate` that the load keeps; the lowest
// listed rate when none is kept.
int keptRate(const Load &load, int rate)
{
    // The loop overwrites `kept` with each rate that passes, so the list must be in ascending
    // order for the first to be the lowest and the last match the highest.
    int kept = zintoboard::sampleRates.front();
    for (int listed : zintoboard::sampleRates)
        if (listed <= rate && keeps(load, listed))
            kept = listed;
    return kept;
}

// "D2, D3 or D7".
QString listed(QStringList labels, const char *conjunction)
{
    // Needs at least one label, since takeLast() may not be called on an empty list.
    const QString last = labels.takeLast();
    if (labels.isEmpty())
        return last;
    return labels.join(QStringLiteral(", ")) + QLatin1Char(' ')
        + QCoreApplication::translate("RateLimit", conjunction) + QLatin1Char(' ') + last;
}

} // namespace

bool RateLimit::polled(const QString &code)
{
    return driverOf(code).polled;
}

bool RateLimit::waitsForEcho(const QString &code)
{
    return driverOf(code).waitsForEcho;
}

bool RateLimit::echoByInterrupt(const QString *assignments, int index)
{
    bool i2cInUse = false;
    // Any I2C module counts, whichever connector it is on, because the rule depends on the bus
    // being in use and not on the ranger's neighbours.
    for (int i = 0; i < connectorCount; ++i)
        i2cInUse = i2cInUse || (zintoboard::connectors[i].kind == zintoboard::Kind::I2c && isDevice(assignments[i]));
    return zintoboard::echoByInterrupt(zintoboard::connectors[index], i2cInUse);
}

QString RateLimit::echoWaitNote(const Modules &modules, const QString *assignments)
{
    QStringList waiting, free, freeWithoutI2c;
    for (int i = 0; i < connectorCount; ++i) {
        const zintoboard::Connector &connector = zintoboard::connectors[i];
        const QString label = QString::fromLatin1(connector.label);
        if (isDevice(assignments[i]) && waitsForEcho(modules.moduleForName(assignments[i]).code)
            && !echoByInterrupt(assignments, i))
            waiting.append(label);
        // Of the connectors that can time an echo by interrupt when no I2C module is used, those
        // that still can with this selection go to `free` and the others to the closing sentence.
        if (zintoboard::echoByInterrupt(connector, false))
            (echoByInterrupt(assignments, i) ? free : freeWithoutI2c).append(label);
    }
    if (waiting.isEmpty())
        return QString();
    const char *sentence = waiting.size() == 1
        ? "The Ultrasonic Ranger on %1 waits for its echo and holds up the board for up to 30 ms once per "
          "measurement. Rangers on %2 do not."
        : "The Ultrasonic Rangers on %1 wait for their echoes and hold up the board for up to 30 ms once per "
          "measurement each. Rangers on %2 do not.";
    QString text = QCoreApplication::translate("RateLimit", sentence).arg(listed(waiting, "and"), listed(free, "or"));
    if (!freeWithoutI2c.isEmpty())
        text += QLatin1Char(' ')
            + QCoreApplication::translate("RateLimit", "Nor on %1 while no I2C module is used.")
                  .arg(listed(freeWithoutI2c, "or"));
    return text;
}

QVector<int> RateLimit::pollsAfter(const Modules &modules, const QString *assignments)
{
    QVector<int> drivers;
    bool anyPolled = false;
    for (int i = 0; i < connectorCount; ++i) {
        if (!isDevice(assignments[i]))
            continue;
        // Connector numbers from 1 are stored, hence the - 1 wherever the assignments are read
        // through them.
        drivers.append(i + 1);
        anyPolled = anyPolled || polled(modules.moduleForName(assignments[i]).code);
    }
    QVector<int> polls;
    if (!anyPolled)
        return polls;
    int sinceLastPoll = 0;
    // The last driver is left out because no other follows it. With drivers of 300, 300 and 100
    // us, the sum reaches 600 after the second, which gets a poll, and the count restarts at 0.
    for (int k = 0; k + 1 < drivers.size(); ++k) {
        sinceLastPoll += driverOf(modules.moduleForName(assignments[drivers[k] - 1]).code).micros;
        if (sinceLastPoll >= pollGapMicros) {
            polls.append(drivers[k]);
            sinceLastPoll = 0;
        }
    }
    return polls;
}

// The connector whose removal lets the highest rate through; among equals
// the one that loads the board most (a millisecond of USB per ten records),
// and of those the last in connector order.
RateLimit::Result RateLimit::check(const Modules &modules, const QString *assignments, int rate)
{
    Result result;
    const Load all = loadOf(modules, assignments, 0);
    result.rate = keptRate(all, rate);
    // keptRate() returns listed rates only, so `rate` must be a listed one to be recognised as
    // kept. The lowest listed rate always returns here, even when the load exceeds it.
    if (result.rate == rate)
        return result;
    int bestRate = 0, bestWeight = 0;
    for (int connector = 1; connector <= connectorCount; ++connector) {
        if (!isDevice(assignments[connector - 1]))
            continue;
        // The whole load is computed anew, as the polls depend on which drivers remain.
        const Load without = loadOf(modules, assignments, connector);
        const int rateWithout = keptRate(without, rate);
        // A module whose removal saves 200 us and 3 records weighs 200 + 3 * 100 = 500.
        const int weight = (all.micros - without.micros) + (all.records - without.records) * 100;
        // bestRate starts at 0, below any listed rate, so the first used connector is taken even
        // if its removal does not raise the rate.
        if (rateWithout > bestRate || (rateWithout == bestRate && weight >= bestWeight)) {
            bestRate = rateWithout;
            bestWeight = weight;
            result.connector = connector;
        }
    }
    return result;
}

// Names the cause: the values that do not fit the reports when the pass
// itself would fit, otherwise the module whose reading takes the time.
QString RateLimit::describe(const Modules &modules, const QString *assignments, int rate)
{
    const Result result = check(modules, assignments, rate);
    if (result.connector == 0)
        return QString();
    const Load all = loadOf(modules, assignments, 0);
    // The rate is already known not to be kept, so if the pass fits, the reports must be what does
    // not.
    if (passFits(all, rate))
        return QCoreApplication::translate("RateLimit", "The board cannot keep %1 Hz with these modules: their %2 "
                                                        "values do not fit one report per millisecond (%3 values a "
                                                        "report). The sample rate is limited to %4 Hz.")
            .arg(rate)
            .arg(all.records)
            .arg(recordsPerReport)
            .arg(result.rate);
    const QString label = QString::fromLatin1(zintoboard::connectors[result.connector - 1].label);
    // All four texts go in with a single arg() call, so a percent sign in a module's name cannot
    // be taken for a placeholder.
    return QCoreApplication::translate("RateLimit", "The board cannot keep %1 Hz with these modules: reading %2 (%3) "
                                                    "takes too long. The sample rate is limited to %4 Hz.")
        .arg(QString::number(rate), label, assignments[result.connector - 1], QString::number(result.rate));
}
