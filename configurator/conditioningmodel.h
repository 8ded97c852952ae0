#pragma once

#include "module.h"

#include <QJsonObject>
#include <QString>
#include <QVector>

// One channel's shaping as the conditioning dialog edits it.
struct ChannelShape
{
    enum class Midi { None, Controller7, Controller14, Note };

    bool mapped = false;
    double inLow = 0.0; // prefilled with the module kind's range
    double inHigh = 1.0;
    double outLow = 0.0;
    double outHigh = 1.0;
    bool clamp = true;
    bool invert = false;
    bool smooth = false;
    double minCutoff = 1.0;
    double beta = 0.0;
    double dCutoff = 1.0; // not in the dialog; kept as read
    double deadband = 0.0;
    Midi midi = Midi::None;
    int midiChannel = 1;
    int midiNumber = 0; // controller or note; a model's defaults offer a harmless controller
    int velocity = 127; // not in the dialog; kept as read

    bool operator==(const ChannelShape &other) const;
    bool operator!=(const ChannelShape &other) const { return !(*this == other); }
};

// One connector's conditioning as the dialog shows it, converted to and from
// the bridge's own structure (ConnectorConditioning), which the bridge's
// reader and writer of the conditioning file take from and put into the
// configuration. The window keys its entries by connector label with the
// module's short name, so that an entry rests while another module is
// selected on that connector; a named board's labels carry its name
// ("left/A0"). Entries it did not write (connector names, other labels,
// other boards) are left as they are.
class ConditioningModel
{
public:
    ConditioningModel() = default;
    // Defaults for the module on connector k (0 to 15) of the board (empty:
    // the unnamed one): nothing shaped, the input ranges prefilled with the
    // module kind's.
    ConditioningModel(int connector, const Module &module, const QString &board = QString());

    // The board's connector's entry in a whole configuration, or the defaults
    // when it has none for this module (or one the bridge would refuse).
    // Channels without an entry take the entry's "*".
    static ConditioningModel read(const QJsonObject &configuration, int connector, const Module &module,
                                  const QString &board = QString());
    // The configuration with this connector's entry replaced (removed when
    // nothing is shaped, unless it is another module's).
    QJsonObject writeInto(const QJsonObject &configuration) const;
    // The entry alone; empty when nothing is shaped.
    QJsonObject entry() const;

    // The input range a channel of this connector reads in without a mapping.
    static void defaultInputRange(int connector, const Module &module, int channel, double &low, double &high);

    bool operator==(const ConditioningModel &other) const;

    int connector = 0;
    QString board;     // empty: the unnamed board
    QString module;    // short name
    bool digital = false; // notes on/off are offered
    bool onChange = false;
    int heartbeatMs = 0;
    double maxRate = 0.0;
    bool mute = false; // the connector sends nothing
    QVector<ChannelShape> channels;
};
