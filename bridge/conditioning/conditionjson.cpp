#include "conditionjson.h"

#include "connectors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace {

constexpr double minimumRate = 0.001;

// Whether a connector name can start so: its label part and the hyphen,
// exactly as the board's naming rule writes it ("A0-", "I2C-", "UART-").
// Another spelling would name no sensor and be silently unused.
bool beginsConnectorName(const std::string &start)
{
    for (int connector = 1; connector <= zintoboard::connectorCount; ++connector)
        if (zintoboard::connectorName(connector, "") == start)
            return true;
    return false;
}

// Collects the first error with its place; the readers below return false
// as soon as one is set.
struct Reader
{
    std::string error;

    bool fail(const std::string &place, const std::string &what)
    {
        error = place + ": " + what;
        return false;
    }

    bool number(const QJsonObject &object, const char *key, const std::string &place, double low, double high,
                double &out)
    {
        if (!object.contains(key))
            return true;
        const QJsonValue value = object.value(key);
        if (!value.isDouble() || !std::isfinite(value.toDouble()))
            return fail(place + "." + key, "must be a number");
        const double d = value.toDouble();
        if (d < low || d > high)
            return fail(place + "." + key, "must be " + text(low) + " to " + text(high));
        out = d;
        return true;
    }

    bool integer(const QJsonObject &object, const char *key, const std::string &place, int low, int high, int &out)
    {
        double d = out;
        if (!number(object, key, place, low, high, d))
            return false;
        if (d != std::floor(d))
            return fail(place + "." + key, "must be a whole number");
        out = int(d);
        return true;
    }

    bool boolean(const QJsonObject &object, const char *key, const std::string &place, bool &out)
    {
        if (!object.contains(key))
            return true;
        if (!object.value(key).isBool())
            return fail(place + "." + key, "must be true or false");
        out = object.value(key).toBool();
        return true;
    }

    bool range(const QJsonObject &object, const char *key, const std::string &place, ConditionRange &out)
    {
        const QJsonArray pair = object.value(key).toArray();
        if (pair.size() != 2 || !pair[0].isDouble() || !pair[1].isDouble())
            return fail(place + "." + key, "must be [low, high]");
        out = {pair[0].toDouble(), pair[1].toDouble()};
        // Values go out as floats: a range beyond one could only send infinities.
        const double largest = std::numeric_limits<float>::max();
        if (!(std::fabs(out.low) <= largest) || !(std::fabs(out.high) <= largest) || out.low == out.high)
            return fail(place + "." + key, "must be two different numbers from -3.4e38 to 3.4e38");
        return true;
    }

    static std::string text(double d)
    {
        return QString::number(d).toStdString();
    }

    bool midi(const QJsonObject &object, const std::string &place, MidiAssignment &out)
    {
        if (!integer(object, "channel", place, 1, 16, out.channel))
            return false;
        const bool controller = object.contains("controller");
        const bool note = object.contains("note");
        if (controller == note)
            return fail(place, "needs either \"controller\" or \"note\"");
        if (note) {
            out.kind = MidiAssignment::Kind::Note;
            return integer(object, "note", place, 0, 127, out.number)
                   && integer(object, "velocity", place, 1, 127, out.velocity);
        }
        out.kind = MidiAssignment::Kind::Controller;
        int bits = 7;
        if (!integer(object, "bits", place, 7, 14, bits))
            return false;
        if (bits != 7 && bits != 14)
            return fail(place + ".bits", "must be 7 or 14");
        out.fourteenBit = bits == 14;
        // A 14-bit controller n sends its low bits on n + 32.
        return integer(object, "controller", place, 0, out.fourteenBit ? 31 : 119, out.number);
    }

    bool channel(const QJsonObject &object, const std::string &place, ChannelConditioning &out)
    {
        out.mapped = object.contains("in") || object.contains("out") || object.contains("invert");
        if (object.contains("in")) {
            ConditionRange in;
            if (!range(object, "in", place, in))
                return false;
            out.input = in;
        }
        if (object.contains("out") && !range(object, "out", place, out.output))
            return false;
        if (out.input) {
            const double slope = (out.output.high - out.output.low) / (out.input->high - out.input->low);
            if (!std::isfinite(slope) || slope == 0.0)
                return fail(place + ".in", "is too narrow for the output range");
        }
        if (!boolean(object, "clamp", place, out.clamp) || !boolean(object, "invert", place, out.invert))
            return false;
        if (object.contains("smooth")) {
            const std::string at = place + ".smooth";
            if (!object.value("smooth").isObject())
                return fail(at, "must be an object");
            const QJsonObject smooth = object.value("smooth").toObject();
            OneEuroFilter::Parameters p;
            if (!number(smooth, "minCutoff", at, 1e-6, 1e6, p.minCutoff) || !number(smooth, "beta", at, 0, 1e9, p.beta)
                || !number(smooth, "dCutoff", at, 1e-6, 1e6, p.derivativeCutoff))
                return false;
            out.smoothing = p;
        }
        if (!number(object, "deadband", place, 0, 1e300, out.deadband))
            return false;
        if (object.contains("midi")) {
            if (!object.value("midi").isObject())
                return fail(place + ".midi", "must be an object");
            return midi(object.value("midi").toObject(), place + ".midi", out.midi);
        }
        return true;
    }

    bool connector(const QJsonObject &object, const std::string &place, ConnectorConditioning &out)
    {
        if (!number(object, "maxRate", place, 0, 1e6, out.maxRate))
            return false;
        // Below one message in about 17 minutes the interval is no longer a limit anyone means.
        if (out.maxRate > 0 && out.maxRate < minimumRate)
            return fail(place + ".maxRate", "must be 0 (no limit) or 0.001 to 1000000");
        if (!integer(object, "heartbeat", place, 0, 24 * 3600 * 1000, out.heartbeatMs)
            || !boolean(object, "onChange", place, out.onChange) || !boolean(object, "mute", place, out.mute))
            return false;
        if (object.contains("channels") && !object.value("channels").isObject())
            return fail(place + ".channels", "must be an object");
        const QJsonObject channels = object.value("channels").toObject();
        for (auto it = channels.begin(); it != channels.end(); ++it) {
            const std::string key = it.key().toStdString();
            const std::string at = place + ".channels." + key;
            if (!it.value().isObject())
                return fail(at, "must be an object");
            ChannelConditioning settings;
            if (!channel(it.value().toObject(), at, settings))
                return false;
            if (key == "*") {
                out.otherChannels = settings;
                continue;
            }
            bool ok = false;
            const int index = it.key().toInt(&ok);
            if (!ok || index < 0 || index > 255)
                return fail(at, "a channel is \"*\" or a number from 0");
            out.channels[index] = settings;
        }
        return true;
    }

    // "A0-Sound" / "I2C-IMU" (a connector name), or a label "A0", "I2C2", ...
    // with an optional "module".
    bool entry(const std::string &key, const QJsonObject &object, ConditioningConfig &config)
    {
        const std::string place = "connectors." + key;
        ConnectorConditioning conditioning;
        if (!connector(object, place, conditioning))
            return false;
        if (object.contains("module") && !object.value("module").isString())
            return fail(place + ".module", "must be a string");
        if (const int sensor = sensorForLabel(key)) {
            const std::string module = object.value("module").toString().toStdString();
            config.byConnector[sensor] = {module, std::move(conditioning)};
            return true;
        }
        const std::size_t hyphen = key.find('-');
        if (hyphen == std::string::npos || hyphen + 1 == key.size() || !beginsConnectorName(key.substr(0, hyphen + 1)))
            return fail(place, "not a connector label (A0, I2C2, ...) or connector name (A0-Sound, I2C-IMU, ...)");
        config.byName[key] = std::move(conditioning);
        return true;
    }
};

// The place of the first key that an object repeats ("connectors.A0.smooth"),
// or empty. Qt's reader keeps one of the two silently. json is valid JSON.
std::string firstDuplicateKey(const std::string &json)
{
    struct Level
    {
        bool object;
        std::set<std::string> keys;
        std::string name; // the key this level is the value of
    };
    std::vector<Level> levels;
    std::string lastString;
    std::string pendingKey; // the key whose value comes next
    auto place = [&levels](const std::string &key) {
        std::string text;
        for (const Level &level : levels)
            if (!level.name.empty())
                text += level.name + ".";
        return text + key;
    };
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (c == '"') {
            std::size_t end = i + 1;
            while (end < json.size() && json[end] != '"')
                end += json[end] == '\\' ? 2 : 1;
            lastString = json.substr(i + 1, end - i - 1);
            i = end;
        } else if (c == ':' && !levels.empty() && levels.back().object) {
            if (!levels.back().keys.insert(lastString).second)
                return place(lastString);
            pendingKey = lastString;
        } else if (c == '{' || c == '[') {
            levels.push_back({c == '{', {}, levels.empty() || !levels.back().object ? std::string() : pendingKey});
        } else if (c == '}' || c == ']') {
            if (!levels.empty())
                levels.pop_back();
        }
    }
    return {};
}

} // namespace

bool readConditioning(const std::string &json, ConditioningConfig &config, std::string &error)
{
    QJsonParseError parseError;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(json.data(), int(json.size())), &parseError);
    if (document.isNull()) {
        error = "not JSON: " + parseError.errorString().toStdString() + " at offset " + std::to_string(parseError.offset);
        return false;
    }
    if (!document.isObject()) {
        error = "not a conditioning configuration: the top level is not an object";
        return false;
    }
    const std::string duplicate = firstDuplicateKey(json);
    if (!duplicate.empty()) {
        error = duplicate + ": given twice";
        return false;
    }
    QJsonObject root = document.object();
    if (root.value("format").toString() == QLatin1String("zinto-setup")) {
        if (root.contains("conditioning") && !root.value("conditioning").isObject()) {
            error = "conditioning: must be an object";
            return false;
        }
        root = root.value("conditioning").toObject();
    }
    if (root.contains("connectors") && !root.value("connectors").isObject()) {
        error = "connectors: must be an object";
        return false;
    }

    Reader reader;
    ConditioningConfig read;
    const QJsonObject connectors = root.value("connectors").toObject();
    for (auto it = connectors.begin(); it != connectors.end(); ++it) {
        const std::string key = it.key().toStdString();
        if (!it.value().isObject()) {
            error = "connectors." + key + ": must be an object";
            return false;
        }
        if (!reader.entry(key, it.value().toObject(), read)) {
            error = reader.error;
            return false;
        }
    }
    config = std::move(read);
    return true;
}
