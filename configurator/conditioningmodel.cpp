/*
 * Translates between the flat per-channel values a dialog can edit and the optional-based
 * structure the bridge's configuration code works with. Reading starts from a model filled with
 * the module's defaults and overlays what the configuration holds, so a value it lacks keeps its
 * default. Writing runs the other way: the channels become an entry, which is then put into a copy
 * of the whole configuration, leaving the given one untouched. Connectors count from 0 here and
 * from 1 in the bridge's functions, hence the + 1 in each call.
 */
#include "conditioningmodel.h"

#include "conditionjson.h"

namespace {

// Channel c of a module is offered controller 16 + c: 16 to 19 are the
// general purpose controllers 1 to 4 and 20 to 31 undefined, so none of
// them switches a bank, moves a volume or a pan on a synthesizer that
// listens; a 14-bit pair (16/48 ...) keeps to such numbers too, and the
// IMU's nine channels end at 24.
const int firstController = 16;

// Expects a shape that already holds the defaults: without an input range in the entry the
// prefilled one stays, so ticking the mapping later starts from the module's range.
void readChannel(const ChannelConditioning &read, ChannelShape &shape)
{
    shape.mapped = read.mapped;
    if (read.input) {
        shape.inLow = read.input->low;
        shape.inHigh = read.input->high;
    }
    shape.outLow = read.output.low;
    shape.outHigh = read.output.high;
    shape.clamp = read.clamp;
    shape.invert = read.invert;
    // The optional becomes a flag plus values; without smoothing the values are the filter's own
    // defaults, ready for when it is switched on.
    shape.smooth = read.smoothing.has_value();
    const OneEuroFilter::Parameters smoothing = read.smoothing.value_or(OneEuroFilter::Parameters());
    shape.minCutoff = smoothing.minCutoff;
    shape.beta = smoothing.beta;
    shape.dCutoff = smoothing.derivativeCutoff;
    shape.deadband = read.deadband;
    const MidiAssignment &midi = read.midi;
    shape.midiChannel = midi.channel;
    // Without an assignment the file has no number: the offered one stays.
    if (midi.kind != MidiAssignment::Kind::None)
        shape.midiNumber = midi.number;
    shape.velocity = midi.velocity;
    switch (midi.kind) {
    case MidiAssignment::Kind::None:
        shape.midi = ChannelShape::Midi::None;
        break;
    case MidiAssignment::Kind::Controller:
        // Controller and width are two fields in the bridge's structure but one choice here;
        // writeChannel splits them again.
        shape.midi = midi.fourteenBit ? ChannelShape::Midi::Controller14 : ChannelShape::Midi::Controller7;
        break;
    case MidiAssignment::Kind::Note:
        shape.midi = ChannelShape::Midi::Note;
        break;
    }
}

// Ranges, clamp and invert are written only for a mapped channel, and the cutoffs and beta only
// with smoothing on. Values set while these are off are therefore lost on writing, and reading the
// entry back gives the defaults.
ChannelConditioning writeChannel(const ChannelShape &shape)
{
    ChannelConditioning channel;
    channel.mapped = shape.mapped;
    if (shape.mapped) {
        channel.input = ConditionRange{shape.inLow, shape.inHigh};
        channel.output = {shape.outLow, shape.outHigh};
        channel.clamp = shape.clamp;
        channel.invert = shape.invert;
    }
    if (shape.smooth)
        channel.smoothing = OneEuroFilter::Parameters{shape.minCutoff, shape.beta, shape.dCutoff};
    channel.deadband = shape.deadband;
    MidiAssignment &midi = channel.midi;
    midi.channel = shape.midiChannel;
    midi.number = shape.midiNumber;
    midi.velocity = shape.velocity;
    switch (shape.midi) {
    case ChannelShape::Midi::None:
        midi.kind = MidiAssignment::Kind::None;
        break;
    case ChannelShape::Midi::Controller7:
    case ChannelShape::Midi::Controller14:
        midi.kind = MidiAssignment::Kind::Controller;
        midi.fourteenBit = shape.midi == ChannelShape::Midi::Controller14;
        break;
    case ChannelShape::Midi::Note:
        midi.kind = MidiAssignment::Kind::Note;
        break;
    }
    return channel;
}

} // namespace

// Covers the fields the dialog does not show too, such as velocity. A field added to the struct
// must be added here, or a change in it goes unnoticed.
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
    return connector == o.connector && board == o.board && module == o.module && digital == o.digital && onChange == o.onChange
           && heartbeatMs == o.heartbeatMs && maxRate == o.maxRate && mute == o.mute && channels == o.channels;
}

void ConditioningModel::defaultInputRange(int connector, const Module &module, int channel, double &low,
                                          double &high)
{
    // The leading :: picks the bridge's free function; without it the name would find this member.
    const ConditionRange range = ::defaultInputRange(connector + 1, module.shortname.toStdString(), channel);
    low = range.low;
    high = range.high;
}

// In the body, module is the parameter, the full record, and not the member of that name, which
// keeps only the short name.
ConditioningModel::ConditioningModel(int connector, const Module &module, const QString &board)
    : connector(connector), board(board), module(module.shortname), digital(module.type == "digital")
{
    channels.resize(module.channels.size());
    for (int c = 0; c < channels.size(); ++c) {
        defaultInputRange(connector, module, c, channels[c].inLow, channels[c].inHigh);
        // Channel 0 gets 16, channel 8 gets 24.
        channels[c].midiNumber = firstController + c;
    }
}

ConditioningModel ConditioningModel::read(const QJsonObject &configuration, int connector, const Module &module,
                                         const QString &board)
{
    ConditioningModel model(connector, module, board);
    ConditioningConfig::LabelEntry entry;
    std::string refused;
    // An entry that names no module is taken for whichever one is selected; one that names another
    // module gives the defaults. The reason for a refusal is dropped.
    if (!readLabelEntry(configuration, board.toStdString(), connector + 1, entry, refused)
        || (!entry.module.empty() && QString::fromStdString(entry.module) != model.module))
        return model;
    const ConnectorConditioning &read = entry.conditioning;
    model.onChange = read.onChange;
    model.heartbeatMs = read.heartbeatMs;
    model.maxRate = read.maxRate;
    model.mute = read.mute;
    // Runs over the module's channels, so entries for channels beyond them are not taken up and
    // are gone once the model is written back.
    for (int c = 0; c < model.channels.size(); ++c)
        if (const ChannelConditioning *channel = read.channel(c))
            readChannel(*channel, model.channels[c]);
    return model;
}

QJsonObject ConditioningModel::entry() const
{
    ConditioningConfig::LabelEntry entry{module.toStdString(), {}};
    ConnectorConditioning &written = entry.conditioning;
    // Unshaped channels are passed on as well; telling whether anything is shaped is left to
    // writeLabelEntry.
    for (int c = 0; c < channels.size(); ++c)
        written.channels[c] = writeChannel(channels[c]);
    written.onChange = onChange;
    written.heartbeatMs = heartbeatMs;
    written.maxRate = maxRate;
    written.mute = mute;
    return writeLabelEntry(entry);
}

QJsonObject ConditioningModel::writeInto(const QJsonObject &configuration) const
{
    // An entry with content replaces whatever stands under the label, another module's included.
    // An empty one removes it, unless the entry there is readable and names another module.
    const QJsonObject own = entry();
    ConditioningConfig::LabelEntry resting;
    std::string refused;
    // Nothing shaped for this module leaves another module's entry resting.
    if (own.isEmpty() && readLabelEntry(configuration, board.toStdString(), connector + 1, resting, refused)
        && !resting.module.empty() && QString::fromStdString(resting.module) != module)
        return configuration;
    return replaceLabelEntry(configuration, board.toStdString(), connector + 1, own);
}

