// The conditioning file's reader and, for what it accepts, the conditioning
// stage: every configured connector, of the unnamed board and of each named
// one, announced and fed extreme values.
#include "conditionconfig.h"
#include "conditioning.h"
#include "conditionjson.h"
#include "finitesink.h"
#include "hidreport.h"
#include "zintoosc.h"

#include <cfloat>
#include <cstddef>
#include <cstdint>

namespace {

void read(ZintoOSC &bridge, int board, const HidReport &report)
{
    bridge.handle({BoardEvent::Kind::Report, board, report, Sink::Clock::now(), {}, 0, {}});
}

void feed(ZintoOSC &bridge, int board, int sensor, const std::string &name)
{
    // The number comes from the configuration's own text, so one outside 1 to 16 is dropped here
    // before it can be announced.
    if (sensor < 1 || sensor > 16)
        return;
    // The info report goes first because values of a connector that was never announced yield no
    // message, and the extremes would then not get as far as the sink.
    HidReport info;
    info.kind = HidReport::Kind::Info;
    info.sensor = sensor;
    info.name = name;
    info.types = "fff";
    read(bridge, board, info);
    // FLT_MAX followed by -FLT_MAX makes a difference that overflows a float. The closing 512.5
    // shows whether an infinity or NaN stayed behind in the stage's state.
    const float extremes[] = {0.0f, 1023.0f, -1.0f, FLT_MAX, -FLT_MAX, 1e-30f, 512.5f};
    for (float value : extremes) {
        HidReport values;
        values.kind = HidReport::Kind::Values;
        for (int channel = 0; channel < 3; ++channel)
            values.records[std::size_t(values.recordCount++)] = {sensor, channel, value};
        read(bridge, board, values);
    }
    bridge.tick(Sink::Clock::now());
}

// Board number board, named name (empty: the unnamed board), fed on every
// connector its entries name.
void feedBoard(ZintoOSC &bridge, int board, const std::string &name, const BoardConditioning &entries)
{
    // Sent before the connectors are announced, so that the board already has its name when its
    // entries are looked up.
    if (!name.empty()) {
        HidReport named;
        named.kind = HidReport::Kind::BoardName;
        named.name = name;
        read(bridge, board, named);
    }
    for (const auto &[sensor, entry] : entries.byConnector)
        feed(bridge, board, sensor, entry.module.empty() ? "Sound" : entry.module);
    for (const auto &entry : entries.byName) {
        // "A0-Sound" splits into label "A0" and name "Sound". Without a hyphen, find gives npos
        // and npos + 1 wraps to 0, so the whole key serves as both label and name.
        const std::size_t hyphen = entry.first.find('-');
        const std::string label = entry.first.substr(0, hyphen);
        const int sensor = label == "I2C" ? 12 : sensorForLabel(label);
        feed(bridge, board, sensor, entry.first.substr(hyphen + 1));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    auto config = std::make_shared<ConditioningConfig>();
    std::string error;
    if (!readConditioning(std::string(reinterpret_cast<const char *>(data), size), *config, error))
        return 0;
    FiniteSink sink;
    ZintoOSC bridge({&sink});
    Conditioning stage;
    stage.setConfig(config);
    bridge.setConditioning(&stage);
    // The unnamed board is number 0 and the named ones count from 1, so no two share a number.
    feedBoard(bridge, 0, std::string(), *config);
    int board = 1;
    for (const auto &[name, entries] : config->boards)
        feedBoard(bridge, board++, name, entries);
    return 0;
}
