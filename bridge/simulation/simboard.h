#pragma once

#include "hidreport.h"
#include "simsensor.h"
#include "turntaking.h"

#include <cstdint>
#include <string>
#include <vector>

// One used connector of a simulated board, as the generated sketch sets it
// up: the connector number is the sensor ID, the module's short name and
// channel letters are announced in its info reports.
struct SimulatedConnector
{
    int number = 0;
    std::string shortname;
    std::string channels;
    SimulatedKind kind = SimulatedKind::Analog;
};

// A board running the generated sketch for a selection, without the board:
// for each loop pass it gives the HID reads the host would get (report ID
// and payload), built as the device runtime builds them. Every used
// connector's driver writes its values in connector order; ten records make
// a value report; at the end of the pass the pending records go out too,
// the unused record slots with sensor ID 0. Right after a value report, when
// more than the announce interval has passed since the last burst, one info
// report per sensor follows, after the board's name when it has one; the
// name also goes out alone before the first pass, as begin() sends it. The buffer is shared and never cleared, so
// info reports carry leftovers of earlier reports in their gap byte and
// tail, as on the board. Rangers ask for the turn to wait for their echo,
// which the runtime's own turn-taking grants; a ranger with the turn first
// sends the records the pass has gathered.
class SimulatedBoard
{
public:
    using Report = std::vector<unsigned char>;

    // The board right after reset; connectors in any order. boardName: the
    // name it announces first in every burst (empty: none).
    SimulatedBoard(std::vector<SimulatedConnector> connectors, double utcSecondsAtReset,
                   std::string boardName = {});

    // The reports of the loop pass that starts micros after reset, in the
    // order they are sent. Passes come in time order.
    std::vector<Report> loop(std::uint64_t micros);

private:
    void write(int sensorID, int valueID, float value, std::uint64_t millis, std::vector<Report> &out);
    void flush(std::uint64_t millis, std::vector<Report> &out);
    void sendValues(std::uint64_t millis, std::vector<Report> &out);
    void sendInfo(std::vector<Report> &out);
    void sendBoardName(std::vector<Report> &out);
    void send(std::vector<Report> &out) const;

    std::vector<SimulatedConnector> connectors;
    const std::string boardName;
    bool begun = false;
    std::vector<SimulatedSensor> sensors;
    hidreport::Payload hidBuffer{};
    int pending = 0;
    std::uint64_t timeInfo = 0;
    ZintoTurns turns{};
};
