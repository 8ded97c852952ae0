// The conditioning file's reader and, for what it accepts, the conditioning
// stage: every configured connector announced and fed extreme values.
#include "conditionconfig.h"
#include "conditioning.h"
#include "conditionjson.h"
#include "finitesink.h"
#include "zintoosc.h"

#include <cfloat>
#include <cstddef>
#include <cstdint>

namespace {

void feed(ZintoOSC &bridge, int sensor, const std::string &name)
{
    if (sensor < 1 || sensor > 16)
        return;
    bridge.signature(sensor, name, "fff");
    const float extremes[] = {0.0f, 1023.0f, -1.0f, FLT_MAX, -FLT_MAX, 1e-30f, 512.5f};
    for (float value : extremes)
        for (int channel = 0; channel < 3; ++channel)
            bridge.newValue(value, sensor, channel);
    bridge.tick(Sink::Clock::now());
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
    for (const auto &[sensor, entry] : config->byConnector)
        feed(bridge, sensor, entry.module.empty() ? "Sound" : entry.module);
    for (const auto &entry : config->byName) {
        const std::size_t hyphen = entry.first.find('-');
        const std::string label = entry.first.substr(0, hyphen);
        const int sensor = label == "I2C" ? 12 : sensorForLabel(label);
        feed(bridge, sensor, entry.first.substr(hyphen + 1));
    }
    return 0;
}
