/*
 * Turns a connector's conditioning back into the JSON the reader accepts, and edits the
 * "connectors" object of a configuration for one label or a whole board. Settings that are off or
 * zero are mostly left out, so an entry with nothing to say becomes an empty object, which
 * replaceLabelEntry() takes as a request to remove the key. The editing functions work on their
 * own copy of the configuration and return it, so the caller has to keep the result.
 */
#include "conditionjson.h"

#include "conditionkeys.h"

#include <QJsonArray>
#include <QJsonObject>

namespace key = conditionkey;

namespace {

QJsonArray pair(ConditionRange range)
{
    return QJsonArray{range.low, range.high};
}

// The channel as the reader reads it back; empty when it conditions nothing.
QJsonObject writeChannel(const ChannelConditioning &channel)
{
    QJsonObject object;
    if (channel.mapped) {
        if (channel.input)
            object.insert(key::in, pair(*channel.input));
        // Written for every mapped channel, even with default values: the reader recognises a
        // mapping by "in", "out" or "invert", so without this a plain mapping would be lost on
        // reading back.
        object.insert(key::out, pair(channel.output));
        if (!channel.clamp)
            object.insert(key::clamp, false);
        if (channel.invert)
            object.insert(key::invert, true);
    }
    // The presence of the object is what turns smoothing on, so it is written even when its
    // parameters equal the defaults.
    if (channel.smoothing)
        object.insert(key::smooth, QJsonObject{{key::minCutoff, channel.smoothing->minCutoff},
                                               {key::beta, channel.smoothing->beta},
                                               {key::dCutoff, channel.smoothing->derivativeCutoff}});
    if (channel.deadband > 0)
        object.insert(key::deadband, channel.deadband);
    const MidiAssignment &midi = channel.midi;
    // Writes either a controller or a note, never both, as the reader refuses an assignment with
    // the two together.
    switch (midi.kind) {
    case MidiAssignment::Kind::None:
        break;
    case MidiAssignment::Kind::Controller:
        object.insert(key::midi, QJsonObject{{key::channel, midi.channel},
                                             {key::controller, midi.number},
                                             {key::bits, midi.fourteenBit ? 14 : 7}});
        break;
    case MidiAssignment::Kind::Note:
        object.insert(key::midi, QJsonObject{{key::channel, midi.channel},
                                             {key::note, midi.number},
                                             {key::velocity, midi.velocity}});
        break;
    }
    return object;
}

} // namespace

QJsonObject writeLabelEntry(const ConditioningConfig::LabelEntry &entry)
{
    const ConnectorConditioning &conditioning = entry.conditioning;
    QJsonObject channels;
    for (const auto &[index, channel] : conditioning.channels) {
        const QJsonObject written = writeChannel(channel);
        // An empty entry means no conditioning, unless it keeps the channel from "*".
        if (!written.isEmpty() || conditioning.otherChannels)
            channels.insert(QString::number(index), written);
    }
    if (conditioning.otherChannels)
        channels.insert(key::otherChannels, writeChannel(*conditioning.otherChannels));
    QJsonObject object;
    if (!channels.isEmpty())
        object.insert(key::channels, channels);
    if (conditioning.onChange)
        object.insert(key::onChange, true);
    if (conditioning.heartbeatMs > 0)
        object.insert(key::heartbeat, conditioning.heartbeatMs);
    if (conditioning.maxRate > 0)
        object.insert(key::maxRate, conditioning.maxRate);
    if (conditioning.mute)
        object.insert(key::mute, true);
    // A module alone conditions nothing, so it is added only to an entry that already has content.
    // Otherwise the entry would never come out empty and its key would stay in the file.
    if (!object.isEmpty() && !entry.module.empty())
        object.insert(key::module, QString::fromStdString(entry.module));
    return object;
}

QJsonObject replaceLabelEntry(QJsonObject configuration, const std::string &board, int sensor,
                              const QJsonObject &entry)
{
    // This is a copy, so the change takes effect only when it is inserted again below. A
    // configuration without "connectors" gains one.
    QJsonObject connectors = configuration.value(key::connectors).toObject();
    const QString labelled = QString::fromStdString(labelKey(board, sensor));
    if (entry.isEmpty())
        connectors.remove(labelled);
    else
        connectors.insert(labelled, entry);
    configuration.insert(key::connectors, connectors);
    return configuration;
}

namespace {

// The connector part of a key of the board (empty: the unnamed board), or
// an empty string when the key is another board's.
QString connectorOf(const QString &entryKey, const QString &board)
{
    const int slash = entryKey.indexOf(QLatin1Char(key::boardSeparator));
    if (board.isEmpty())
        return slash < 0 ? entryKey : QString();
    // Comparing the slash position with the name's length demands the whole name: for the board
    // "left", "left2/A0" starts alike but has its slash at 5, not 4.
    return slash == board.size() && entryKey.startsWith(board) ? entryKey.mid(slash + 1) : QString();
}

QString boardKey(const QString &board, const QString &connector)
{
    return board.isEmpty() ? connector : board + QLatin1Char(key::boardSeparator) + connector;
}

} // namespace

QJsonObject moveBoardEntries(QJsonObject configuration, const std::string &from, const std::string &to, int *moved)
{
    if (moved)
        *moved = 0;
    // Moving a board onto itself would count its entries as moved, and a configuration without
    // "connectors" should not gain an empty one.
    if (from == to || !configuration.contains(key::connectors))
        return configuration;
    const QString source = QString::fromStdString(from);
    const QString target = QString::fromStdString(to);
    const QJsonObject connectors = configuration.value(key::connectors).toObject();
    QJsonObject kept;
    QJsonObject taken;
    // Each key is renamed, dropped or kept. Moving the unnamed board to "left" turns "A0" into
    // "left/A0", drops a "left/A0" already there and keeps "right/A0".
    for (auto it = connectors.constBegin(); it != connectors.constEnd(); ++it) {
        const QString connector = connectorOf(it.key(), source);
        if (!connector.isEmpty())
            taken.insert(boardKey(target, connector), it.value());
        else if (connectorOf(it.key(), target).isEmpty())
            kept.insert(it.key(), it.value());
    }
    if (moved)
        *moved = taken.size();
    // Nothing is overwritten here, because the target's earlier entries were left out of kept.
    for (auto it = taken.constBegin(); it != taken.constEnd(); ++it)
        kept.insert(it.key(), it.value());
    configuration.insert(key::connectors, kept);
    return configuration;
}
