/*
 * Writes the bridge's events as compact JSON objects, one per call to the line output. Occasional
 * events such as a board opening go out at once, while sensor values are gathered per board and
 * sensor in latest and leave from tick(), which also writes the running totals. sensorValues() and
 * tick() share that state without a lock, so the caller must not let them overlap. tick() has to
 * be called regularly, since nothing else writes the values or the counts.
 */
#include "statusstream.h"

#include "conditioning.h"
#include "lineoutput.h"
#include "sensortable.h"
#include "statusevents.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace status = zintoboard::status;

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
    object.insert(QLatin1String(status::eventKey), QLatin1String(name));
    return object;
}

// The float's shortest decimal form as a double, so that 0.1f reads 0.1 and
// not 0.10000000149011612.
double shortest(float value)
{
    char digits[32];
    // The last byte is held back for the terminator that strtod() needs, as to_chars() writes
    // none.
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

// Extremes equal to the latest values say nothing new and stay out of the line.
void insertSpan(QJsonObject &entry, const char *latestKey, const char *lowKey, const char *highKey,
                const std::vector<float> &latest, const std::vector<float> &low, const std::vector<float> &high)
{
    entry.insert(QLatin1String(latestKey), numbers(latest));
    // The arrays are compared whole: latest {0.5, 0.1} with low {0.2, 0.1} writes both low
    // channels, so a reader gets the lows of all channels or no low key.
    if (low != latest)
        entry.insert(QLatin1String(lowKey), numbers(low));
    if (high != latest)
        entry.insert(QLatin1String(highKey), numbers(high));
}

void write(LineOutput &output, const QJsonObject &object)
{
    output.write(QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString());
}

} // namespace

// Values may leave at the first tick, while the first counts wait a full second.
StatusStream::StatusStream(LineOutput &output)
    : output(output), nextValues(Clock::now()), nextCounts(Clock::now() + countsInterval)
{
}

void StatusStream::started(const std::string &version, const std::vector<zintoboard::Destination> &destinations,
                           bool simulated, int oscqueryPort)
{
    QJsonArray names;
    for (const zintoboard::Destination &d : destinations)
        names.append(text(zintoboard::formatDestination(d)));
    QJsonObject line = event(status::started::event, {{status::started::version, text(version)},
                                                      {status::started::destinations, names},
                                                      {status::started::simulated, simulated}});
    if (oscqueryPort >= 0)
        line.insert(QLatin1String(status::started::oscquery), oscqueryPort);
    write(output, line);
}

void StatusStream::midi(bool available, const std::string &message)
{
    QJsonObject line = event(status::midi::event, {{status::midi::available, available}});
    if (!message.empty())
        line.insert(QLatin1String(status::midi::message), text(message));
    write(output, line);
}

void StatusStream::recording(const std::string &file, double seconds, std::uint64_t bytes, const std::string &stopped)
{
    QJsonObject line = event(status::recording::event, {{status::recording::file, text(file)},
                                                     {status::recording::seconds, seconds},
                                                     {status::recording::bytes, double(bytes)}});
    if (!stopped.empty())
        line.insert(QLatin1String(status::recording::stopped), text(stopped));
    write(output, line);
}

void StatusStream::replaying(const std::string &file, const std::string &header, bool loop, double speed)
{
    // Parsed so that the recorded header nests as an object and not as a quoted string; text that
    // is not a JSON object gives an empty one.
    const QJsonObject recorded = QJsonDocument::fromJson(QByteArray::fromStdString(header)).object();
    write(output, event(status::replay::event, {{status::replay::file, text(file)},
                                                {status::replay::header, recorded},
                                                {status::replay::loop, loop},
                                                {status::replay::speed, speed}}));
}

// Uses the same event name as replaying(); a reader tells the end by the ended key, which
// replaying() does not write.
void StatusStream::replayEnded(const std::string &file, const std::string &message, bool fault)
{
    write(output, event(status::replay::event, {{status::replay::file, text(file)},
                                                {status::replay::ended, text(message)},
                                                {status::replay::fault, fault}}));
}

// Sensor IDs count from 1 and index the board's array as ID - 1, so an ID of 0 or one past the
// array's size must not get here.
void StatusStream::sensorValues(const Sensor &sensor, const std::vector<float> &values)
{
    // Only kept here; tick() writes them at most 30 times a second.
    Latest &slot = latest[sensor.board][std::size_t(sensor.id - 1)];
    const bool withRaw = conditioning && conditioning->configured();
    // The changed flag still has its old state here: false means that the slot is new or that
    // tick() has written it since, so the span starts over.
    slot.values.take(values, !slot.changed);
    // Raw values also start over when the previous message came without them: conditioning may
    // become configured between two ticks, and the raw span kept until then belongs to an earlier
    // time.
    if (withRaw)
        slot.raw.take(sensor.values, !slot.changed || !slot.withRaw);
    slot.withRaw = withRaw;
    slot.changed = true;
    ++slot.messages;
    anyChanged = true;
}

// Widens the span by one message. With 0.2, 0.9 and 0.5 between two ticks, the first sets latest,
// low and high to 0.2, and the others leave latest 0.5, low 0.2 and high 0.9, so a short peak
// still reaches the reader.
void StatusStream::Span::take(const std::vector<float> &values, bool first)
{
    // A changed channel count starts over too, since the loop below indexes low and high by the
    // new size.
    if (first || values.size() != latest.size()) {
        latest = low = high = values;
        return;
    }
    latest = values;
    // fmin and fmax pass over a NaN, should a conditioned value be one.
    for (std::size_t c = 0; c < values.size(); ++c) {
        low[c] = std::fmin(low[c], values[c]);
        high[c] = std::fmax(high[c], values[c]);
    }
}

void StatusStream::sensorAnnounced(const Sensor &sensor)
{
    QJsonObject line = event(status::sensor::event, {{status::sensor::id, sensor.id},
                                                     {status::sensor::name, text(sensor.connectorName)},
                                                     {status::sensor::channels, int(sensor.values.size())}});
    if (!sensor.board.empty())
        line.insert(QLatin1String(status::sensor::board), text(sensor.board));
    write(output, line);
}

// Shares its event name with boardNamed() and boardRemoved(), which add a change key; a board
// event without that key means the path was opened.
void StatusStream::boardOpened(const std::string &path)
{
    write(output, event(status::board::event, {{status::board::path, text(path)}}));
}

void StatusStream::boardLost(const std::string &path)
{
    write(output, event(status::lost::event, {{status::lost::path, text(path)}}));
}

void StatusStream::boardNamed(const std::string &path, const std::string &name, const std::string &announced)
{
    QJsonObject line = event(status::board::event, {{status::board::path, text(path)},
                                                    {status::board::name, text(name)},
                                                    {status::board::change, QLatin1String(status::board::named)}});
    // Written only where the two names differ; without the key they are the same.
    if (announced != name)
        line.insert(QLatin1String(status::board::announced), text(announced));
    write(output, line);
}

void StatusStream::boardRemoved(const std::string &path, const std::string &name)
{
    write(output, event(status::board::event, {{status::board::path, text(path)},
                                               {status::board::name, text(name)},
                                               {status::board::change, QLatin1String(status::board::removed)}}));
}

void StatusStream::waitingForBoard(const std::string &path, long holderPid)
{
    write(output, event(status::waiting::event,
                        {{status::waiting::board, text(path)}, {status::waiting::pid, double(holderPid)}}));
}

void StatusStream::failure(const std::string &message)
{
    write(output, event(status::error::event, {{status::error::message, text(message)}}));
}

void StatusStream::tick(Clock::time_point now, const Counts &counts)
{
    // Without new values no line is written and nextValues stays as it is, so after a pause the
    // next value goes out at the first tick.
    if (anyChanged && now >= nextValues) {
        QJsonArray sensors;
        for (auto &[board, sensorsOfBoard] : latest)
            for (std::size_t s = 0; s < sensorsOfBoard.size(); ++s) {
                Latest &slot = sensorsOfBoard[s];
                if (!slot.changed)
                    continue;
                // Clearing the flag makes the next message start a new span. The slot's message
                // count is left alone, as the counts below are running totals.
                slot.changed = false;
                QJsonObject entry{{status::values::id, int(s) + 1}};
                insertSpan(entry, status::values::values, status::values::low, status::values::high,
                           slot.values.latest, slot.values.low, slot.values.high);
                if (slot.withRaw)
                    insertSpan(entry, status::values::raw, status::values::rawLow, status::values::rawHigh,
                               slot.raw.latest, slot.raw.low, slot.raw.high);
                if (!board.empty())
                    entry.insert(QLatin1String(status::values::board), text(board));
                sensors.append(entry);
            }
        anyChanged = false;
        // Counted from this write and not from the time it was due, so late ticks do not bring two
        // lines closer together than the interval.
        nextValues = now + valuesInterval;
        write(output, event(status::values::event, {{status::values::sensors, sensors}}));
    }
    if (now >= nextCounts) {
        // Stepping from the time due keeps the rhythm despite late ticks: due at 10.0 and called
        // at 10.3, the next is 11.0. Called only at 12.5, 11.0 has passed as well, and the
        // schedule restarts at 13.5 instead of sending the missed lines in a burst.
        nextCounts += countsInterval;
        if (nextCounts <= now)
            nextCounts = now + countsInterval;
        // Every board's messages of each sensor ID together, and each
        // board's apart (kept by the name it sends under, so a board plugged
        // in again goes on counting).
        std::array<double, zintoboard::connectorCount> messages{};
        for (const auto &board : latest)
            for (std::size_t s = 0; s < messages.size(); ++s)
                messages[s] += board.second[s].messages;
        QJsonArray perSensor;
        for (double m : messages)
            perSensor.append(m);
        QJsonArray boards;
        for (const Counts::Board &b : counts.boards) {
            QJsonArray boardPerSensor;
            // Looked up with find(), as operator[] would add an entry for a board that has sent
            // nothing; such a board gets zeros.
            const auto own = latest.find(b.name);
            for (std::size_t s = 0; s < zintoboard::connectorCount; ++s)
                boardPerSensor.append(own == latest.end() ? 0.0 : double(own->second[s].messages));
            boards.append(QJsonObject{{status::counts::path, text(b.path)},
                                      {status::counts::name, text(b.name)},
                                      {status::counts::reports, double(b.reports)},
                                      {status::counts::messages, double(b.messages)},
                                      {status::counts::sensors, boardPerSensor}});
        }
        write(output, event(status::counts::event, {{status::counts::reports, double(counts.reports)},
                                                    {status::counts::messages, double(counts.messages)},
                                                    {status::counts::sendErrors, double(counts.sendErrors)},
                                                    {status::counts::dropped, double(counts.dropped)},
                                                    {status::counts::statusDropped, double(counts.statusDropped)},
                                                    {status::counts::sensors, perSensor},
                                                    {status::counts::boards, boards}}));
    }
}

void StatusStream::addCounts(Counts &counts) const
{
    // Added and not assigned, so a figure already in counts stays. The total reaches the reader
    // through the counts line, when tick() is given these counts.
    counts.statusDropped += output.dropped();
}
