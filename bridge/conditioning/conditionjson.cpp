/*
 * Reads conditioning configurations from JSON, strictly, and stops at the first error with the
 * place it occurred. The text overload parses, refuses repeated keys and hands the object to the
 * second overload, which unwraps a set-up file and gives each connector entry to a Reader. The
 * Reader descends from entry to connector, channel and MIDI assignment, and files the result under
 * its board by label or by connector name. Results are built in locals and moved to the caller
 * only on success. readLabelEntry() uses the same Reader for a single label, so both ways accept
 * the same entries.
 */
#include "conditionjson.h"

#include "boardname.h"
#include "conditionkeys.h"
#include "connectors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace key = conditionkey;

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

    // Returns false so that a reader can record the error and leave in one statement.
    bool fail(const std::string &place, const std::string &what)
    {
        error = place + ": " + what;
        return false;
    }

    // An absent member succeeds and leaves out alone, so the default already in it stands. The
    // bounds are inclusive.
    bool number(const QJsonObject &object, const char *member, const std::string &place, double low, double high,
                double &out)
    {
        if (!object.contains(member))
            return true;
        const QJsonValue value = object.value(member);
        // No conversion takes place: the string "5" is refused.
        if (!value.isDouble() || !std::isfinite(value.toDouble()))
            return fail(place + "." + member, "must be a number");
        const double d = value.toDouble();
        if (d < low || d > high)
            return fail(place + "." + member, "must be " + text(low) + " to " + text(high));
        out = d;
        return true;
    }

    bool integer(const QJsonObject &object, const char *member, const std::string &place, int low, int high, int &out)
    {
        // Starting from out lets an absent member pass through number() and come back unchanged.
        double d = out;
        if (!number(object, member, place, low, high, d))
            return false;
        // The range check has already passed, so the conversion to int below cannot overflow. 7.0
        // is accepted, 7.5 is not.
        if (d != std::floor(d))
            return fail(place + "." + member, "must be a whole number");
        out = int(d);
        return true;
    }

    bool boolean(const QJsonObject &object, const char *member, const std::string &place, bool &out)
    {
        if (!object.contains(member))
            return true;
        if (!object.value(member).isBool())
            return fail(place + "." + member, "must be true or false");
        out = object.value(member).toBool();
        return true;
    }

    // Unlike the readers above, this one fails on an absent member, so callers check that it is
    // there first.
    bool range(const QJsonObject &object, const char *member, const std::string &place, ConditionRange &out)
    {
        // Anything but an array becomes an empty one and fails the size check.
        const QJsonArray pair = object.value(member).toArray();
        if (pair.size() != 2 || !pair[0].isDouble() || !pair[1].isDouble())
            return fail(place + "." + member, "must be [low, high]");
        out = {pair[0].toDouble(), pair[1].toDouble()};
        // Values go out as floats: a range beyond one could only send infinities.
        const double largest = std::numeric_limits<float>::max();
        // The negated comparisons also refuse a NaN. Equal ends are refused because the mapping
        // divides by the span; a low above the high is accepted and runs the range backwards.
        if (!(std::fabs(out.low) <= largest) || !(std::fabs(out.high) <= largest) || out.low == out.high)
            return fail(place + "." + member, "must be two different numbers from -3.4e38 to 3.4e38");
        return true;
    }

    static std::string text(double d)
    {
        return QString::number(d).toStdString();
    }

    bool midi(const QJsonObject &object, const std::string &place, MidiAssignment &out)
    {
        if (!integer(object, key::channel, place, 1, 16, out.channel))
            return false;
        const bool controller = object.contains(key::controller);
        const bool note = object.contains(key::note);
        // Equal means both are given or neither is; exactly one is wanted.
        if (controller == note)
            return fail(place, std::string("needs either \"") + key::controller + "\" or \"" + key::note + "\"");
        if (note) {
            out.kind = MidiAssignment::Kind::Note;
            return integer(object, key::note, place, 0, 127, out.number)
                   && integer(object, key::velocity, place, 1, 127, out.velocity);
        }
        out.kind = MidiAssignment::Kind::Controller;
        int bits = 7;
        if (!integer(object, key::bits, place, 7, 14, bits))
            return false;
        // The range check above lets 8 to 13 through, so the two valid widths are tested here.
        if (bits != 7 && bits != 14)
            return fail(place + "." + key::bits, "must be 7 or 14");
        // Set before the number is read because it decides the limit: a 14-bit controller stops at
        // 31, whose low bits go out on 63. A 7-bit one stops at 119, since MIDI keeps 120 to 127
        // for channel mode messages.
        out.fourteenBit = bits == 14;
        // A 14-bit controller n sends its low bits on n + 32.
        return integer(object, key::controller, place, 0, out.fourteenBit ? 31 : 119, out.number);
    }

    bool channel(const QJsonObject &object, const std::string &place, ChannelConditioning &out)
    {
        // Presence alone switches mapping on, even "invert": false. A lone "clamp" does not, as
        // there would be no mapping for it to limit.
        out.mapped = object.contains(key::in) || object.contains(key::out) || object.contains(key::invert);
        if (object.contains(key::in)) {
            ConditionRange in;
            if (!range(object, key::in, place, in))
                return false;
            out.input = in;
        }
        if (object.contains(key::out) && !range(object, key::out, place, out.output))
            return false;
        // Runs after "out" is read, as it needs both ranges. Ends that differ can still give an
        // unusable slope: [0, 1e-300] to [0, 1e10] would be 1e310, which overflows to infinity.
        // Without "in" there is nothing to check yet, because Conditioning::setUp() fills in the
        // sensor's own range later.
        if (out.input) {
            const double slope = (out.output.high - out.output.low) / (out.input->high - out.input->low);
            if (!std::isfinite(slope) || slope == 0.0)
                return fail(place + "." + key::in, "is too narrow for the output range");
        }
        if (!boolean(object, key::clamp, place, out.clamp) || !boolean(object, key::invert, place, out.invert))
            return false;
        if (object.contains(key::smooth)) {
            const std::string at = place + "." + key::smooth;
            if (!object.value(key::smooth).isObject())
                return fail(at, "must be an object");
            const QJsonObject smooth = object.value(key::smooth).toObject();
            // Starts from the filter's defaults, so an empty "smooth" object turns smoothing on
            // with those. The cutoffs must be above zero, while beta may be 0.
            OneEuroFilter::Parameters p;
            if (!number(smooth, key::minCutoff, at, 1e-6, 1e6, p.minCutoff)
                || !number(smooth, key::beta, at, 0, 1e9, p.beta)
                || !number(smooth, key::dCutoff, at, 1e-6, 1e6, p.derivativeCutoff))
                return false;
            out.smoothing = p;
        }
        if (!number(object, key::deadband, place, 0, 1e300, out.deadband))
            return false;
        if (object.contains(key::midi)) {
            const std::string at = place + "." + key::midi;
            if (!object.value(key::midi).isObject())
                return fail(at, "must be an object");
            return midi(object.value(key::midi).toObject(), at, out.midi);
        }
        return true;
    }

    bool connector(const QJsonObject &object, const std::string &place, ConnectorConditioning &out)
    {
        // 0 passes as no limit. The check below closes the gap between 0 and the minimum: 0.0005,
        // one message in 2000 seconds, is refused.
        if (!number(object, key::maxRate, place, 0, 1e6, out.maxRate))
            return false;
        // Below one message in about 17 minutes the interval is no longer a limit anyone means.
        if (out.maxRate > 0 && out.maxRate < minimumRate)
            return fail(place + "." + key::maxRate, "must be 0 (no limit) or 0.001 to 1000000");
        // The heartbeat is in milliseconds and ends at one day, 86400000, which fits an int.
        if (!integer(object, key::heartbeat, place, 0, 24 * 3600 * 1000, out.heartbeatMs)
            || !boolean(object, key::onChange, place, out.onChange) || !boolean(object, key::mute, place, out.mute))
            return false;
        if (object.contains(key::channels) && !object.value(key::channels).isObject())
            return fail(place + "." + key::channels, "must be an object");
        // An absent "channels" gives an empty object, and the loop does nothing.
        const QJsonObject channels = object.value(key::channels).toObject();
        for (auto it = channels.begin(); it != channels.end(); ++it) {
            const std::string name = it.key().toStdString();
            const std::string at = place + "." + key::channels + "." + name;
            if (!it.value().isObject())
                return fail(at, "must be an object");
            // Fresh for each channel, so that no setting carries over from the one before.
            ChannelConditioning settings;
            if (!channel(it.value().toObject(), at, settings))
                return false;
            // Kept apart rather than expanded, because the sensor's channel count is not known
            // here.
            if (name == key::otherChannels) {
                out.otherChannels = settings;
                continue;
            }
            // toInt() returns 0 for text that is no number; without the flag, "abc" would be taken
            // for channel 0.
            bool ok = false;
            const int index = it.key().toInt(&ok);
            if (!ok || index < 0 || index > 255)
                return fail(at, "a channel is \"*\" or a number from 0");
            out.channels[index] = settings;
        }
        return true;
    }

    // A connector's entry with its optional "module" (which only a label's
    // entry uses).
    bool entry(const QJsonObject &object, const std::string &place, ConditioningConfig::LabelEntry &out)
    {
        if (!connector(object, place, out.conditioning))
            return false;
        if (object.contains(key::module) && !object.value(key::module).isString())
            return fail(place + "." + key::module, "must be a string");
        // A missing module reads as an empty string.
        out.module = object.value(key::module).toString().toStdString();
        return true;
    }

    // "A0-Sound" / "I2C-IMU" (a connector name), or a label "A0", "I2C2", ...,
    // of the unnamed board, or of a named one after its name and a slash
    // ("left/A0-Sound").
    bool entry(const std::string &connectorKey, const QJsonObject &object, ConditioningConfig &config)
    {
        const std::string place = std::string(key::connectors) + "." + connectorKey;
        const std::size_t slash = connectorKey.find(key::boardSeparator);
        // The configuration is itself the unnamed board, so a key without a slash is stored
        // directly in it.
        BoardConditioning *board = &config;
        if (slash != std::string::npos) {
            const std::string name = connectorKey.substr(0, slash);
            if (!zintoboard::isBoardName(name))
                return fail(place, "not a board name (1 to 16 of A-Z a-z 0-9 - _) before the slash");
            // Creates the board at its first key; "left/A0" and "left/A0-Sound" then share it. A
            // board created for an entry that fails below does no harm, as the caller discards the
            // whole result.
            board = &config.boards[name];
        }
        const std::string connector = slash == std::string::npos ? connectorKey : connectorKey.substr(slash + 1);
        ConditioningConfig::LabelEntry read;
        if (!entry(object, place, read))
            return false;
        // Nonzero when the text is a connector label. Labels are tried first, and only they keep
        // the module.
        if (const int sensor = sensorForLabel(connector)) {
            board->byConnector[sensor] = std::move(read);
            return true;
        }
        // What is left must be a full connector name: a known start up to the first hyphen, and at
        // least one character after it. "A0-" alone is refused.
        const std::size_t hyphen = connector.find('-');
        if (hyphen == std::string::npos || hyphen + 1 == connector.size()
            || !beginsConnectorName(connector.substr(0, hyphen + 1)))
            return fail(place, "not a connector label (A0, I2C2, ...) or connector name (A0-Sound, I2C-IMU, ...)");
        board->byName[connector] = std::move(read.conditioning);
        return true;
    }
};

// The place of the first key that an object repeats ("connectors.A0.smooth"),
// or empty. Qt's reader keeps one of the two silently. json is valid JSON.
std::string firstDuplicateKey(const std::string &json)
{
    // One open object or array. Arrays are tracked too, so that each closing bracket removes the
    // level it belongs to.
    struct Level
    {
        bool object;
        std::set<std::string> keys;
        std::string name; // the key this level is the value of
    };
    std::vector<Level> levels;
    // In valid JSON the string read last before an object's colon is the key.
    std::string lastString;
    std::string pendingKey; // the key whose value comes next
    // Joins the names of the open levels. The root and array elements have none and are left out.
    auto place = [&levels](const std::string &key) {
        std::string text;
        for (const Level &level : levels)
            if (!level.name.empty())
                text += level.name + ".";
        return text + key;
    };
    for (std::size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        // Strings are stepped over whole, so brackets and colons inside them do not count as
        // structure.
        if (c == '"') {
            std::size_t end = i + 1;
            // A backslash takes the next character with it, so an escaped quote does not end the
            // string.
            while (end < json.size() && json[end] != '"')
                end += json[end] == '\\' ? 2 : 1;
            lastString = json.substr(i + 1, end - i - 1);
            i = end;
        } else if (c == ':' && !levels.empty() && levels.back().object) {
            // For {"connectors": {"A0": {}, "A0": {}}} the second "A0" is already in the set, and
            // the result is "connectors.A0".
            if (!levels.back().keys.insert(lastString).second)
                return place(lastString);
            pendingKey = lastString;
        } else if (c == '{' || c == '[') {
            // Only a value inside an object has a key; in an array pendingKey would be a leftover
            // from outside.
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
    // fromRawData() wraps the text without copying it, so json has to stay alive during the parse,
    // as it does here.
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
    // Must follow the parse, as the scan relies on valid JSON. It reads the text because the
    // parsed object no longer shows a repeated key.
    const std::string duplicate = firstDuplicateKey(json);
    if (!duplicate.empty()) {
        error = duplicate + ": given twice";
        return false;
    }
    return readConditioning(document.object(), config, error);
}

bool readConditioning(const QJsonObject &configuration, ConditioningConfig &config, std::string &error)
{
    QJsonObject root = configuration;
    // A set-up file is known by its format member. One without "conditioning" reads as an empty
    // configuration, not as an error.
    if (root.value(key::format).toString() == QLatin1String(key::setupFormat)) {
        if (root.contains(key::conditioning) && !root.value(key::conditioning).isObject()) {
            error = std::string(key::conditioning) + ": must be an object";
            return false;
        }
        root = root.value(key::conditioning).toObject();
    }
    if (root.contains(key::connectors) && !root.value(key::connectors).isObject()) {
        error = std::string(key::connectors) + ": must be an object";
        return false;
    }

    Reader reader;
    // Filled apart from config, so that an error in a later entry leaves the caller's
    // configuration as it was.
    ConditioningConfig read;
    const QJsonObject connectors = root.value(key::connectors).toObject();
    for (auto it = connectors.begin(); it != connectors.end(); ++it) {
        const std::string name = it.key().toStdString();
        if (!it.value().isObject()) {
            error = std::string(key::connectors) + "." + name + ": must be an object";
            return false;
        }
        if (!reader.entry(name, it.value().toObject(), read)) {
            error = reader.error;
            return false;
        }
    }
    // Replaces the old configuration entirely; nothing is merged.
    config = std::move(read);
    return true;
}

std::string labelKey(const std::string &board, int sensor)
{
    return board.empty() ? connectorLabel(sensor) : board + key::boardSeparator + connectorLabel(sensor);
}

bool readLabelEntry(const QJsonObject &configuration, const std::string &board, int sensor,
                    ConditioningConfig::LabelEntry &entry, std::string &error)
{
    const std::string labelled = labelKey(board, sensor);
    // Expects the conditioning object itself: a set-up file is not unwrapped here. A missing
    // "connectors" ends up as undefined too.
    const QJsonValue value = configuration.value(key::connectors).toObject().value(QString::fromStdString(labelled));
    const std::string place = std::string(key::connectors) + "." + labelled;
    if (value.isUndefined()) {
        entry = {};
        return true;
    }
    if (!value.isObject()) {
        error = place + ": must be an object";
        return false;
    }
    // Only the label's own entry is read; one under a connector name such as "A0-Sound" is not
    // consulted.
    Reader reader;
    ConditioningConfig::LabelEntry read;
    if (!reader.entry(value.toObject(), place, read)) {
        error = reader.error;
        return false;
    }
    entry = std::move(read);
    return true;
}
