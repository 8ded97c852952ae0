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

constexpr auto valuesInterval = std::chrono::microseconds(1000000 / 30);
constexpr auto countsInterval = std::chrono::seconds(1);

QString text(const std::string &s)
{
    return QString::fromStdString(s);
}

// An object with "event": name and the given keys.
QJsonObject event(const char *name, std::initializer_list<QPair<QString, QJsonValue>> keys = {})
{
    QJsonObject object(keys);
    object.insert(QStringLiteral("event"), QLatin1String(name));
    return object;
}

// The float's shortest decimal form as a double, so that 0.1f reads 0.1 and
// not 0.10000000149011612.
double shortest(float value)
{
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

void write(LineOutput &output, const QJsonObject &object)
{
    output.write(QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString());
}

} // namespace

StatusStream::StatusStream(LineOutput &output)
    : output(output), nextValues(Clock::now()), nextCounts(Clock::now() + countsInterval)
{
}

void StatusStream::started(const std::string &version, const std::vector<zintoboard::Destination> &destinations,
                           bool simulated)
{
    QJsonArray names;
    for (const zintoboard::Destination &d : destinations)
        names.append(text(zintoboard::formatDestination(d)));
    write(output, event("started", {{"version", text(version)}, {"destinations", names}, {"simulated", simulated}}));
}

void StatusStream::midi(bool available, const std::string &message)
{
    QJsonObject line = event("midi", {{"available", available}});
    if (!message.empty())
        line.insert(QStringLiteral("message"), text(message));
    write(output, line);
}

void StatusStream::recording(const std::string &file, double seconds, std::uint64_t bytes, const std::string &stopped)
{
    QJsonObject line = event("recording", {{"file", text(file)}, {"seconds", seconds}, {"bytes", double(bytes)}});
    if (!stopped.empty())
        line.insert(QStringLiteral("stopped"), text(stopped));
    write(output, line);
}

void StatusStream::replaying(const std::string &file, const std::string &header, bool loop, double speed)
{
    const QJsonObject recorded = QJsonDocument::fromJson(QByteArray::fromStdString(header)).object();
    write(output, event("replay", {{"file", text(file)}, {"header", recorded}, {"loop", loop}, {"speed", speed}}));
}

void StatusStream::replayEnded(const std::string &file, const std::string &message, bool fault)
{
    write(output, event("replay", {{"file", text(file)}, {"ended", text(message)}, {"fault", fault}}));
}

void StatusStream::sensorValues(const Sensor &sensor, const std::vector<float> &values)
{
    // Only kept here; tick() writes them at most 30 times a second.
    Latest &slot = latest[std::size_t(sensor.id - 1)];
    slot.values = values;
    slot.withRaw = conditioning && conditioning->configured();
    if (slot.withRaw)
        slot.raw = sensor.values;
    slot.changed = true;
    ++slot.messages;
    anyChanged = true;
}

void StatusStream::sensorAnnounced(const Sensor &sensor)
{
    write(output, event("sensor", {{"id", sensor.id},
                                   {"name", text(sensor.connectorName)},
                                   {"channels", int(sensor.values.size())}}));
}

void StatusStream::boardOpened(const std::string &path)
{
    write(output, event("board", {{"path", text(path)}}));
}

void StatusStream::boardLost(const std::string &path)
{
    write(output, event("lost", {{"path", text(path)}}));
}

void StatusStream::waitingForBoard(const std::string &path, long holderPid)
{
    write(output, event("waiting", {{"board", text(path)}, {"pid", double(holderPid)}}));
}

void StatusStream::failure(const std::string &message)
{
    write(output, event("error", {{"message", text(message)}}));
}

void StatusStream::tick(Clock::time_point now, const Counts &counts)
{
    if (anyChanged && now >= nextValues) {
        QJsonArray sensors;
        for (std::size_t s = 0; s < latest.size(); ++s) {
            Latest &slot = latest[s];
            if (!slot.changed)
                continue;
            slot.changed = false;
            QJsonObject entry{{"id", int(s) + 1}, {"values", numbers(slot.values)}};
            if (slot.withRaw)
                entry.insert(QStringLiteral("raw"), numbers(slot.raw));
            sensors.append(entry);
        }
        anyChanged = false;
        nextValues = now + valuesInterval;
        write(output, event("values", {{"sensors", sensors}}));
    }
    if (now >= nextCounts) {
        nextCounts += countsInterval;
        if (nextCounts <= now)
            nextCounts = now + countsInterval;
        QJsonArray perSensor;
        for (const Latest &slot : latest)
            perSensor.append(slot.messages);
        write(output, event("counts", {{"reports", double(counts.reports)},
                                       {"messages", double(counts.messages)},
                                       {"sendErrors", double(counts.sendErrors)},
                                       {"dropped", double(counts.dropped)},
                                       {"statusDropped", double(counts.statusDropped)},
                                       {"sensors", perSensor}}));
    }
}

void StatusStream::addCounts(Counts &counts) const
{
    counts.statusDropped += output.dropped();
}
