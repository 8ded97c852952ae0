/*
 * Reports the bridge's state as JSON objects, one per line of output, each with an "event" key.
 * Most events are written as they happen. Sensor values are the exception: they are stored per
 * sensor and written together by tick(), which also writes the counts once a second. So tick() has
 * to be called regularly, or neither of these appears.
 */
#include "statusstream.h"

#include "conditioning.h"
#include "lineoutput.h"
#include "sensortable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <charconv>
#include <cstdlib>

namespace {

// Integer division gives 33333 microseconds, just under a thirtieth of a second.
constexpr auto valuesInterval = std::chrono::microseconds(1000000 / 30);
constexpr auto countsInterval = std::chrono::seconds(1);

QString text(const std::string &s)
{
    return QString::fromStdString(s);
}

QJsonObject event(const char *name)
{
    return QJsonObject{{QStringLiteral("event"), QLatin1String(name)}};
}

// The float's shortest decimal form as a double, so that 0.1f reads 0.1 and
// not 0.10000000149011612.
double shortest(float value)
{
    // One byte is held back from to_chars for the terminating zero that strtod needs.
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits - 1, value).ptr;
    *end = 0;
    return std::strtod(digits, nullptr);
}

QJsonArray numbers(const std::vector<float> &values)
{
    QJsonArray array;
    for (float v : values)
        array.append(shortest(v));
    return array;
}

// The compact form contains no line breaks, which keeps one object on one line.
void write(LineOutput &output, const QJsonObject &object)
{
    output.write(QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString());
}

} // namespace

// Values may go out at the first tick, but counts wait a full interval.
StatusStream::StatusStream(LineOutput &output)
    : output(output), nextValues(Clock::now()), nextCounts(Clock::now() + countsInterval)
{
}

void StatusStream::started(const std::string &version, const std::vector<Destination> &destinations,
                           bool simulated)
{
    QJsonArray names;
    for (const Destination &d : destinations)
        names.append(text(formatDestination(d)));
    QJsonObject line = event("started");
    line.insert(QStringLiteral("version"), text(version));
    line.insert(QStringLiteral("destinations"), names);
    line.insert(QStringLiteral("simulated"), simulated);
    write(output, line);
}

void StatusStream::midi(bool available, const std::string &message)
{
    QJsonObject line = event("midi");
    line.insert(QStringLiteral("available"), available);
    // Without a message the key is left out rather than written as an empty string.
    if (!message.empty())
        line.insert(QStringLiteral("message"), text(message));
    write(output, line);
}

// Values that arrive again before the next write replace the stored ones, so readers see the
// latest state and not every message. The sensor ID must be at least 1, as it is turned into an
// index from 0.
void StatusStream::sensorValues(const Sensor &sensor, const std::vector<float> &values)
{
    // Only kept here; tick() writes them at most 30 times a second.
    Latest &slot = latest[std::size_t(sensor.id - 1)];
    slot.values = values;
    // Decided anew with each arrival, so raw values appear only while conditioning is configured.
    // Old raw values may remain in the slot, but tick() then ignores them.
    slot.withRaw = conditioning && conditioning->configured();
    if (slot.withRaw)
        slot.raw = sensor.values;
    slot.changed = true;
    anyChanged = true;
}

void StatusStream::sensorAnnounced(const Sensor &sensor)
{
    QJsonObject line = event("sensor");
    line.insert(QStringLiteral("id"), sensor.id);
    line.insert(QStringLiteral("name"), text(sensor.connectorName));
    line.insert(QStringLiteral("channels"), int(sensor.values.size()));
    write(output, line);
}

void StatusStream::boardOpened(const std::string &path)
{
    QJsonObject line = event("board");
    line.insert(QStringLiteral("path"), text(path));
    write(output, line);
}

void StatusStream::boardLost(const std::string &path)
{
    QJsonObject line = event("lost");
    line.insert(QStringLiteral("path"), text(path));
    write(output, line);
}

void StatusStream::waitingForBoard(const std::string &path, long holderPid)
{
    QJsonObject line = event("waiting");
    line.insert(QStringLiteral("board"), text(path));
    // JSON numbers are doubles, which hold whole numbers exactly up to 2^53; the counts in tick()
    // are converted for the same reason.
    line.insert(QStringLiteral("pid"), double(holderPid));
    write(output, line);
}

void StatusStream::failure(const std::string &message)
{
    QJsonObject line = event("error");
    line.insert(QStringLiteral("message"), text(message));
    write(output, line);
}

void StatusStream::tick(Clock::time_point now, const Counts &counts)
{
    // With nothing new no line is written, and the time stays due, so the next value goes out at
    // the first tick after it arrives.
    if (anyChanged && now >= nextValues) {
        QJsonArray sensors;
        for (std::size_t s = 0; s < latest.size(); ++s) {
            Latest &slot = latest[s];
            if (!slot.changed)
                continue;
            // Cleared per slot, so a sensor that sends nothing more is missing from the next line
            // instead of being repeated.
            slot.changed = false;
            QJsonObject entry{{QStringLiteral("id"), int(s) + 1}, {QStringLiteral("values"), numbers(slot.values)}};
            if (slot.withRaw)
                entry.insert(QStringLiteral("raw"), numbers(slot.raw));
            sensors.append(entry);
        }
        anyChanged = false;
        // Counted from this write, not from the due time, so two lines are never closer than the
        // interval.
        nextValues = now + valuesInterval;
        QJsonObject line = event("values");
        line.insert(QStringLiteral("sensors"), sensors);
        write(output, line);
    }
    if (now >= nextCounts) {
        // Counted from the due time, so late ticks do not add up: due at 10.0 and ticked at 10.02,
        // the next is 11.0. After a long pause the missed lines are skipped: ticked at 12.5, 11.0
        // is already past and the next becomes 13.5.
        nextCounts += countsInterval;
        if (nextCounts <= now)
            nextCounts = now + countsInterval;
        QJsonObject line = event("counts");
        line.insert(QStringLiteral("reports"), double(counts.reports));
        line.insert(QStringLiteral("messages"), double(counts.messages));
        line.insert(QStringLiteral("sendErrors"), double(counts.sendErrors));
        line.insert(QStringLiteral("dropped"), double(counts.dropped));
        line.insert(QStringLiteral("statusDropped"), double(counts.statusDropped));
        write(output, line);
    }
}

void StatusStream::addCounts(Counts &counts) const
{
    // Added to what is there, so that several sinks can contribute to the same counts.
    counts.statusDropped += output.dropped();
}
