/*
 * Keeps one leaf per OSC address in a map and turns the map into JSON nodes on demand. Containers
 * are not stored: a board's container exists as long as some leaf names that board, so containers
 * come and go with the leaves. The Sink calls edit the map under the mutex and collect what came
 * and went in a Changes list, which tell() passes on after the lock is gone. describe() builds its
 * node under the same mutex and serializes it afterwards. The helpers that read or edit the leaves
 * take no lock themselves: their caller must hold it.
 */
#include "oscnamespace.h"

#include "catalogue.h"
#include "conditioning.h"
#include "connectors.h"
#include "namespacelistener.h"
#include "oscaddress.h"
#include "oscqueryunits.h"
#include "sensortable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// ACCESS: the bridge only sends; a container carries no value.
constexpr int readOnly = 1;
constexpr int noAccess = 0;

QString qt(const std::string &text)
{
    return QString::fromStdString(text);
}

// Ten significant digits at most and no trailing zeros: 0.5 gives "0.5", 1024 gives "1024".
QString number(double value)
{
    return QString::number(value, 'g', 10);
}

QString boardPhrase(const std::string &board)
{
    return board.empty() ? QStringLiteral("the unnamed board") : QStringLiteral("board \"%1\"").arg(qt(board));
}

// The container holding a board's sensors ("/zinto" for the unnamed board).
std::string containerOf(const std::string &board)
{
    return zintoboard::oscRoot(board);
}

} // namespace

OscNamespace::OscNamespace(const Conditioning *stage) : conditioning(stage) {}

// The number of channels is settled here, by the values the announced sensor carries;
// sensorValues() later stores only sets of that size.
OscNamespace::Leaf OscNamespace::makeLeaf(const Sensor &sensor) const
{
    Leaf leaf;
    leaf.board = sensor.board;
    leaf.connectorName = sensor.connectorName;
    leaf.shortname = sensor.name;
    leaf.sensors.insert(sensor.id);
    const zintoboard::Connector *connector = zintoboard::connectorAt(sensor.id);
    const zintoboard::Module *module = connector ? zintoboard::moduleFor(connector->kind, sensor.name) : nullptr;
    if (connector)
        leaf.kind = zintoboard::kindName(connector->kind);
    if (module)
        leaf.module = module->name;
    leaf.channels.resize(sensor.values.size());
    // Values beyond the catalogue's channels still get a name, counted from 1: with two catalogue
    // channels and three values, the third (c = 2) becomes "channel 3".
    for (std::size_t c = 0; c < leaf.channels.size(); ++c)
        leaf.channels[c].name = module && c < module->channels.size() ? module->channels[c].name
                                                                        : "channel " + std::to_string(c + 1);
    describeChannels(leaf, sensor.id);
    return leaf;
}

// Starts each channel from the catalogue and then lets a mapping override it, so running this
// again on an existing leaf also brings back the catalogue's range and unit once a mapping is
// gone.
void OscNamespace::describeChannels(Leaf &leaf, int sensor) const
{
    const zintoboard::Connector *connector = zintoboard::connectorAt(sensor);
    const zintoboard::Module *module = connector ? zintoboard::moduleFor(connector->kind, leaf.shortname) : nullptr;
    for (std::size_t c = 0; c < leaf.channels.size(); ++c) {
        Channel &channel = leaf.channels[c];
        channel.ranged = module && c < module->channels.size();
        channel.unit = channel.ranged ? module->channels[c].unit : std::string();
        channel.queryUnit = oscQueryUnit(channel.unit);
        if (channel.ranged) {
            channel.low = module->channels[c].low;
            channel.high = module->channels[c].high;
        }
        const ChannelConditioning *shaping =
            conditioning ? conditioning->shaping(leaf.board, sensor, leaf.shortname, int(c)) : nullptr;
        if (shaping && shaping->mapped) {
            // Unclamped, a mapping carries values past its output range.
            channel.ranged = shaping->clamp;
            // A mapping may run backwards: an output of 1 to 0 is still described as MIN 0 and MAX
            // 1.
            channel.low = std::min(shaping->output.low, shaping->output.high);
            channel.high = std::max(shaping->output.low, shaping->output.high);
            // A mapped value is a number on the new scale, not in the unit.
            channel.unit.clear();
            channel.queryUnit.clear();
        }
    }
}

void OscNamespace::sensorValues(const Sensor &sensor, const std::vector<float> &values)
{
    {
        std::lock_guard<std::mutex> lock(model);
        const auto found = leaves.find(sensor.address);
        // A set of another size would not fit TYPE and RANGE, which have one entry per channel, so
        // the leaf keeps what it had. The listener gets the values either way, even for an address
        // without a leaf.
        if (found != leaves.end() && found->second.channels.size() == values.size()) {
            found->second.values = values;
            found->second.measured = true;
        }
    }
    if (listener)
        listener->values(sensor.address, values);
}

void OscNamespace::sensorAnnounced(const Sensor &sensor)
{
    Changes changes;
    {
        std::lock_guard<std::mutex> lock(model);
        // The sensor leaves its earlier leaf first; announced under another address, it would
        // otherwise stay listed at both. If it was alone there, the removal is told before the
        // addition, even when the address is the same.
        drop(sensor.board, sensor.id, changes);
        const auto shared = leaves.find(sensor.address);
        if (shared != leaves.end()) {
            // Another I2C connector's sensor under the same address.
            shared->second.sensors.insert(sensor.id);
        } else {
            // Has to be asked before the leaf goes in, since the leaf itself makes the board
            // known. For a new board the container is told, and its JSON already holds this
            // sensor, so one addition covers both.
            const bool newBoard = !sensor.board.empty() && !hasBoard(sensor.board);
            leaves.emplace(sensor.address, makeLeaf(sensor));
            changes.push_back(added(newBoard ? containerOf(sensor.board) : sensor.address));
        }
    }
    tell(changes);
}

void OscNamespace::boardNamed(const std::string &path, const std::string &name, const std::string &)
{
    // The sensors are announced again under the new name after this. A
    // board named for the first time went by no name, unless another board
    // has that: the sweep in tick() finds out.
    const auto known = boardNames.find(path);
    // known->second is the former name, still in the map: it must be overwritten only after
    // dropBoard() has used it.
    if (known != boardNames.end()) {
        Changes changes;
        {
            std::lock_guard<std::mutex> lock(model);
            dropBoard(known->second, changes);
        }
        tell(changes);
    }
    boardNames[path] = name;
}

void OscNamespace::boardRemoved(const std::string &path, const std::string &name)
{
    boardNames.erase(path);
    Changes changes;
    {
        std::lock_guard<std::mutex> lock(model);
        dropBoard(name, changes);
    }
    tell(changes);
}

void OscNamespace::tick(Clock::time_point, const Counts &counts)
{
    Changes changes;
    {
        std::lock_guard<std::mutex> lock(model);
        // makeLeaf() describes a new leaf with the conditioning of that moment; leaves already in
        // the map are redone here, and only when the generation has moved.
        if (conditioning && conditioning->configGeneration() != generation) {
            generation = conditioning->configGeneration();
            // The set of sensors is never empty: makeLeaf() puts one in, and drop() erases a leaf
            // together with its last one. The lowest ID stands for all that share the address.
            for (auto &[address, leaf] : leaves)
                describeChannels(leaf, *leaf.sensors.begin());
        }
        // The names are copied before anything is erased, because the strings in the leaves die
        // with them. The set also makes a board with several leaves drop only once.
        std::set<std::string> stale;
        for (const auto &entry : leaves) {
            const std::string &board = entry.second.board;
            if (std::none_of(counts.boards.begin(), counts.boards.end(),
                             [&board](const Counts::Board &b) { return b.name == board; }))
                stale.insert(board);
        }
        for (const std::string &board : stale)
            dropBoard(board, changes);
    }
    tell(changes);
}

void OscNamespace::drop(const std::string &board, int sensor, Changes &changes)
{
    for (auto it = leaves.begin(); it != leaves.end();) {
        Leaf &leaf = it->second;
        // The condition does the erasing. It passes over leaves of other boards, leaves without
        // this sensor, and leaves where another sensor remains: {3, 19} losing 19 stays as {3}.
        // Only a leaf that has just lost its last sensor goes on to be removed.
        if (leaf.board != board || !leaf.sensors.erase(sensor) || !leaf.sensors.empty()) {
            ++it;
            continue;
        }
        changes.push_back({false, it->first, {}});
        it = leaves.erase(it);
        // The last leaf of a named board takes the container with it, told after the leaf.
        if (!board.empty() && !hasBoard(board))
            changes.push_back({false, containerOf(board), {}});
    }
}

void OscNamespace::dropBoard(const std::string &board, Changes &changes)
{
    if (!board.empty() && hasBoard(board)) {
        // One removal for the container and all it holds.
        for (auto it = leaves.begin(); it != leaves.end();)
            it = it->second.board == board ? leaves.erase(it) : std::next(it);
        changes.push_back({false, containerOf(board), {}});
        return;
    }
    // Reached for the unnamed board, whose leaves hang directly under "/zinto": that container
    // stays, so each leaf is told by itself. A named board without leaves also gets here and
    // changes nothing.
    for (auto it = leaves.begin(); it != leaves.end();) {
        if (it->second.board == board) {
            changes.push_back({false, it->first, {}});
            it = leaves.erase(it);
        } else {
            ++it;
        }
    }
}

// Call it without the mutex: a listener that turned to describe() would otherwise wait for a lock
// its own thread holds.
void OscNamespace::tell(const Changes &changes) const
{
    if (!listener)
        return;
    for (const Change &change : changes) {
        if (change.added)
            listener->pathAdded(change.path, change.json);
        else
            listener->pathRemoved(change.path);
    }
}

bool OscNamespace::hasBoard(const std::string &board) const
{
    return std::any_of(leaves.begin(), leaves.end(), [&board](const auto &entry) { return entry.second.board == board; });
}

// The leaf must be in the map already, since node() looks the path up. The JSON is taken now, so
// it shows this moment however late tell() sends it.
OscNamespace::Change OscNamespace::added(const std::string &path) const
{
    return {true, path, QJsonDocument(node(path)).toJson(QJsonDocument::Compact).toStdString()};
}

OscNamespace::Found OscNamespace::describe(const std::string &path, const std::string &attribute,
                                           std::string &json) const
{
    QJsonObject found;
    {
        std::lock_guard<std::mutex> lock(model);
        found = node(path);
    }
    // A node that exists has at least its FULL_PATH, so an empty object can only mean that the
    // path is unknown. The caller's json is left as it was when nothing is found.
    if (found.isEmpty())
        return Found::NoNode;
    if (!attribute.empty()) {
        const QString name = qt(attribute);
        // A known path can still lack the attribute: VALUE before any values were stored, UNIT
        // where a channel has none, TYPE on a container.
        if (!found.contains(name))
            return Found::NoAttribute;
        found = QJsonObject{{name, found.value(name)}};
    }
    json = QJsonDocument(found).toJson(QJsonDocument::Compact).toStdString();
    return Found::Node;
}

QJsonObject OscNamespace::node(const std::string &path) const
{
    if (path == "/")
        return rootNode();
    if (path == containerOf({}))
        return zintoNode();
    const auto leaf = leaves.find(path);
    if (leaf != leaves.end())
        return leafNode(leaf->first, leaf->second);
    // Containers have no entry to look up, so the first leaf whose board has this container stands
    // for the board.
    for (const auto &[address, leaf] : leaves)
        if (!leaf.board.empty() && containerOf(leaf.board) == path)
            return boardNode(leaf.board);
    return {};
}

QJsonObject OscNamespace::rootNode() const
{
    QJsonObject zinto = zintoNode();
    // Without the leading slash: CONTENTS is keyed by the name "zinto", not by the path.
    const QString name = qt(containerOf({})).mid(1);
    return {{"FULL_PATH", "/"},
            {"ACCESS", noAccess},
            {"DESCRIPTION", "ZINTO bridge: the sensors of every board it reads"},
            {"CONTENTS", QJsonObject{{name, zinto}}}};
}

QJsonObject OscNamespace::zintoNode() const
{
    QJsonObject contents;
    for (const auto &[address, leaf] : leaves) {
        // Sensors of the unnamed board and containers of named boards lie side by side here.
        // boardNode() builds a container whole, so it is made at the board's first leaf and
        // skipped at the others.
        if (leaf.board.empty())
            contents.insert(qt(leaf.connectorName), leafNode(address, leaf));
        else if (!contents.contains(qt(leaf.board)))
            contents.insert(qt(leaf.board), boardNode(leaf.board));
    }
    return {{"FULL_PATH", qt(containerOf({}))},
            {"ACCESS", noAccess},
            {"DESCRIPTION", "ZINTO sensors: those of the unnamed board, and one container per named board"},
            {"CONTENTS", contents}};
}

QJsonObject OscNamespace::boardNode(const std::string &board) const
{
    QJsonObject contents;
    for (const auto &[address, leaf] : leaves)
        if (leaf.board == board)
            contents.insert(qt(leaf.connectorName), leafNode(address, leaf));
    return {{"FULL_PATH", qt(containerOf(board))},
            {"ACCESS", noAccess},
            {"DESCRIPTION", QStringLiteral("The sensors of %1").arg(boardPhrase(board))},
            {"CONTENTS", contents}};
}

QJsonObject OscNamespace::leafNode(const std::string &address, const Leaf &leaf) const
{
    QString type;
    QJsonArray ranges;
    QJsonArray units;
    // UNIT is all or nothing: one channel without an OSCQuery unit leaves it out of the node, and
    // so does having no channels.
    bool everyUnit = !leaf.channels.empty();
    QStringList said;
    for (const Channel &channel : leaf.channels) {
        type += QLatin1Char('f');
        // An unranged channel still gets its empty object, so that entries keep step with TYPE:
        // three channels give "fff" and three ranges.
        QJsonObject range;
        if (channel.ranged) {
            range.insert("MIN", channel.low);
            range.insert("MAX", channel.high);
        }
        ranges.append(range);
        units.append(qt(channel.queryUnit));
        everyUnit = everyUnit && !channel.queryUnit.empty();
        QString text = qt(channel.name);
        // The catalogue's unit is used here, so a unit that OSCQuery has no word for is still told
        // to the reader.
        if (!channel.unit.empty())
            text += QStringLiteral(" in %1").arg(qt(channel.unit));
        if (channel.ranged)
            text += QStringLiteral(" (%1 to %2)").arg(number(channel.low), number(channel.high));
        said.append(text);
    }
    const QString module = leaf.module.empty() ? QStringLiteral("unknown module \"%1\"").arg(qt(leaf.shortname))
                                               : qt(leaf.module);
    // All five texts go into a single arg() call, so a "%1" inside a board's name is not taken for
    // a placeholder.
    QJsonObject node{{"FULL_PATH", qt(address)},
                     {"TYPE", type},
                     {"ACCESS", readOnly},
                     {"RANGE", ranges},
                     {"DESCRIPTION", QStringLiteral("%1 on %2: %3 (%4); %5")
                                         .arg(qt(leaf.connectorName), boardPhrase(leaf.board), module,
                                              qt(leaf.kind), said.join(QStringLiteral(", ")))}};
    if (everyUnit)
        node.insert("UNIT", units);
    if (leaf.measured) {
        QJsonArray values;
        for (float value : leaf.values)
            values.append(double(value));
        node.insert("VALUE", values);
    }
    return node;
}
