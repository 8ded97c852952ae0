#include "conditioningmodel.h"

#include "conditionconfig.h"

#include <QJsonArray>

namespace {

QString label(int connector)
{
    return QString::fromStdString(connectorLabel(connector + 1));
}

QJsonArray pair(double low, double high)
{
    return QJsonArray{low, high};
}

void readPair(const QJsonValue &value, double &low, double &high)
{
    const QJsonArray array = value.toArray();
    if (array.size() == 2 && array[0].isDouble() && array[1].isDouble()) {
        low = array[0].toDouble();
        high = array[1].toDouble();
    }
}

void readChannel(const QJsonObject &object, ChannelShape &shape)
{
    shape.mapped = object.contains("in") || object.contains("out") || object.contains("invert");
    readPair(object.value("in"), shape.inLow, shape.inHigh);
    readPair(object.value("out"), shape.outLow, shape.outHigh);
    shape.clamp = object.value("clamp").toBool(true);
    shape.invert = object.value("invert").toBool(false);
    shape.smooth = object.value("smooth").isObject();
    const QJsonObject smooth = object.value("smooth").toObject();
    shape.minCutoff = smooth.value("minCutoff").toDouble(1.0);
    shape.beta = smooth.value("beta").toDouble(0.0);
    shape.dCutoff = smooth.value("dCutoff").toDouble(1.0);
    shape.deadband = object.value("deadband").toDouble(0.0);
    const QJsonObject midi = object.value("midi").toObject();
    shape.midiChannel = midi.value("channel").toInt(1);
    if (midi.contains("note")) {
        shape.midi = ChannelShape::Midi::Note;
        shape.midiNumber = midi.value("note").toInt();
        shape.velocity = midi.value("velocity").toInt(127);
    } else if (midi.contains("controller")) {
        shape.midi = midi.value("bits").toInt(7) == 14 ? ChannelShape::Midi::Controller14
                                                       : ChannelShape::Midi::Controller7;
        shape.midiNumber = midi.value("controller").toInt();
    }
}

QJsonObject writeChannel(const ChannelShape &shape)
{
    QJsonObject object;
    if (shape.mapped) {
        object.insert("in", pair(shape.inLow, shape.inHigh));
        object.insert("out", pair(shape.outLow, shape.outHigh));
        if (!shape.clamp)
            object.insert("clamp", false);
        if (shape.invert)
            object.insert("invert", true);
    }
    if (shape.smooth)
        object.insert("smooth", QJsonObject{{"minCutoff", shape.minCutoff}, {"beta", shape.beta},
                                            {"dCutoff", shape.dCutoff}});
    if (shape.deadband > 0)
        object.insert("deadband", shape.deadband);
    switch (shape.midi) {
    case ChannelShape::Midi::None:
        break;
    case ChannelShape::Midi::Controller7:
    case ChannelShape::Midi::Controller14:
        object.insert("midi", QJsonObject{{"channel", shape.midiChannel},
                                          {"controller", shape.midiNumber},
                                          {"bits", shape.midi == ChannelShape::Midi::Controller14 ? 14 : 7}});
        break;
    case ChannelShape::Midi::Note:
        object.insert("midi", QJsonObject{{"channel", shape.midiChannel},
                                          {"note", shape.midiNumber},
                                          {"velocity", shape.velocity}});
        break;
    }
    return object;
}

} // namespace

bool ChannelShape::operator==(const ChannelShape &o) const
{
    return mapped == o.mapped && inLow == o.inLow && inHigh == o.inHigh && outLow == o.outLow
           && outHigh == o.outHigh && clamp == o.clamp && invert == o.invert && smooth == o.smooth
           && minCutoff == o.minCutoff && beta == o.beta && dCutoff == o.dCutoff && deadband == o.deadband
           && midi == o.midi && midiChannel == o.midiChannel && midiNumber == o.midiNumber
           && velocity == o.velocity;
}

bool ConditioningModel::operator==(const ConditioningModel &o) const
{
    return connector == o.connector && module == o.module && digital == o.digital && onChange == o.onChange
           && heartbeatMs == o.heartbeatMs && maxRate == o.maxRate && mute == o.mute && channels == o.channels;
}

void ConditioningModel::defaultInputRange(int connector, const Module &module, int channel, double &low,
                                          double &high)
{
    const ConditionRange range = ::defaultInputRange(connector + 1, module.shortname.toStdString(), channel);
    low = range.low;
    high = range.high;
}

ConditioningModel::ConditioningModel(int connector, const Module &module)
    : connector(connector), module(module.shortname), digital(module.type == "digital")
{
    channels.resize(module.channels.size());
    for (int c = 0; c < channels.size(); ++c)
        defaultInputRange(connector, module, c, channels[c].inLow, channels[c].inHigh);
}

ConditioningModel ConditioningModel::read(const QJsonObject &configuration, int connector, const Module &module)
{
    ConditioningModel model(connector, module);
    const QJsonObject entry = configuration.value("connectors").toObject().value(label(connector)).toObject();
    const QString entryModule = entry.value("module").toString();
    if (entry.isEmpty() || (!entryModule.isEmpty() && entryModule != model.module))
        return model;
    model.onChange = entry.value("onChange").toBool(false);
    model.heartbeatMs = entry.value("heartbeat").toInt(0);
    model.maxRate = entry.value("maxRate").toDouble(0.0);
    model.mute = entry.value("mute").toBool(false);
    const QJsonObject channels = entry.value("channels").toObject();
    for (int c = 0; c < model.channels.size(); ++c) {
        const QString key = QString::number(c);
        const QJsonValue own = channels.value(key);
        readChannel(own.isObject() ? own.toObject() : channels.value("*").toObject(), model.channels[c]);
    }
    return model;
}

QJsonObject ConditioningModel::entry() const
{
    QJsonObject shaped;
    for (int c = 0; c < channels.size(); ++c) {
        const QJsonObject channel = writeChannel(channels[c]);
        if (!channel.isEmpty())
            shaped.insert(QString::number(c), channel);
    }
    QJsonObject object;
    if (!shaped.isEmpty())
        object.insert("channels", shaped);
    if (onChange)
        object.insert("onChange", true);
    if (heartbeatMs > 0)
        object.insert("heartbeat", heartbeatMs);
    if (maxRate > 0)
        object.insert("maxRate", maxRate);
    if (mute)
        object.insert("mute", true);
    if (!object.isEmpty())
        object.insert("module", module);
    return object;
}

QJsonObject ConditioningModel::writeInto(QJsonObject configuration) const
{
    QJsonObject connectors = configuration.value("connectors").toObject();
    const QJsonObject own = entry();
    const QString resting = connectors.value(label(connector)).toObject().value("module").toString();
    // Nothing shaped for this module leaves another module's entry resting.
    if (own.isEmpty() && !resting.isEmpty() && resting != module)
        return configuration;
    if (own.isEmpty())
        connectors.remove(label(connector));
    else
        connectors.insert(label(connector), own);
    configuration.insert("connectors", connectors);
    return configuration;
}

