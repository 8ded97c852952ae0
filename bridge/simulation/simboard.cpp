/*
 * Turns each loop pass into the HID reports a host would receive. Values are encoded into one
 * shared buffer until it holds a full report or the pass ends, and pending counts the records
 * waiting there. Sending values may set off a burst with the board's name and connector
 * descriptions, which reuses that buffer.
 */
#include "simboard.h"

#include <algorithm>

using namespace hidreport;

namespace {

// The runtime refuses a description it cannot hold and never announces an
// empty one.
bool announced(const SimulatedConnector &c)
{
    return !c.shortname.empty() && !c.channels.empty() && c.shortname.size() <= textLimit
           && c.channels.size() <= textLimit;
}

} // namespace

SimulatedBoard::SimulatedBoard(std::vector<SimulatedConnector> used, double utcSecondsAtReset, std::string boardName)
    : connectors(std::move(used)), boardName(std::move(boardName))
{
    // The sketch calls the drivers in connector order.
    std::sort(connectors.begin(), connectors.end(),
              [](const SimulatedConnector &a, const SimulatedConnector &b) { return a.number < b.number; });
    // Built after the sort so that sensors follow connector order too. The seed uses the member,
    // since the parameter of the same name has been moved from.
    for (const SimulatedConnector &c : connectors)
        sensors.emplace_back(c.kind, c.number, utcSecondsAtReset, SimulatedSensor::seedOf(this->boardName));
}

std::vector<SimulatedBoard::Report> SimulatedBoard::loop(std::uint64_t micros)
{
    const std::uint64_t millis = micros / 1000;
    std::vector<Report> out;
    // begin() announces before the sketch configures its sensors: the name alone.
    if (!begun) {
        begun = true;
        sendBoardName(out);
    }
    for (SimulatedSensor &sensor : sensors) {
        // The turn is asked for only when the sensor wants it, as && stops at a false left side.
        const bool hasTurn = sensor.wantsTurn(micros) && zintoTakeTurn(&turns, std::uint8_t(sensor.connector()));
        // A ranger sends what the pass has gathered before it waits for its echo.
        if (hasTurn)
            flush(millis, out);
        const std::vector<float> values = sensor.read(micros, hasTurn);
        for (std::size_t id = 0; id < values.size(); ++id)
            write(sensor.connector(), int(id), values[id], millis, out);
    }
    flush(millis, out);
    zintoHandTurn(&turns);
    return out;
}

void SimulatedBoard::flush(std::uint64_t millis, std::vector<Report> &out)
{
    // When the last record filled a report, nothing is left: with ten records per report, 20
    // values give two reports and no empty third.
    if (pending == 0)
        return;
    // Slots nobody wrote: sensor ID 0, which no sensor has.
    std::fill(hidBuffer.begin() + 1 + recordSize * pending, hidBuffer.end(), 0);
    sendValues(millis, out);
}

void SimulatedBoard::write(int sensorID, int valueID, float value, std::uint64_t millis, std::vector<Report> &out)
{
    encodeValue(hidBuffer, pending, sensorID, valueID, value);
    if (++pending == recordsPerReport)
        sendValues(millis, out);
}

void SimulatedBoard::sendValues(std::uint64_t millis, std::vector<Report> &out)
{
    hidBuffer[0] = kindValues;
    send(out);
    // Reset before a burst, which overwrites the buffer the records were in.
    pending = 0;
    // timeInfo starts at 0, so the first burst follows the first value report sent later than
    // infoIntervalMs after reset; exactly at the interval is too early.
    if (millis - timeInfo > std::uint64_t(infoIntervalMs)) {
        timeInfo = millis;
        sendInfo(out);
    }
}

void SimulatedBoard::sendBoardName(std::vector<Report> &out)
{
    if (boardName.empty())
        return;
    encodeBoardName(hidBuffer, boardName);
    send(out);
}

void SimulatedBoard::sendInfo(std::vector<Report> &out)
{
    sendBoardName(out);
    for (const SimulatedConnector &c : connectors) {
        if (announced(c) && encodeInfo(hidBuffer, c.number, c.shortname, c.channels))
            send(out);
    }
}

void SimulatedBoard::send(std::vector<Report> &out) const
{
    Report report{reportID};
    report.insert(report.end(), hidBuffer.begin(), hidBuffer.end());
    out.push_back(std::move(report));
}
