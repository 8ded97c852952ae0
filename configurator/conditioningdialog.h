#pragma once

#include "conditioningmodel.h"
#include "statusvalues.h"

#include <QDialog>
#include <QVector>

#include <memory>

class MappingPlot;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;
class Ui_ConditioningDialog;

// One connector's conditioning, opened from its live view: per channel the
// mapping (with a picture of it and the live value on it), smoothing and
// deadband (Values) and the MIDI assignment with what it sends now (MIDI),
// and for the connector sending on change, the heartbeat, the maximum rate
// and muting. The channels are stacked, so the dialog never scrolls
// sideways. OK stays disabled while a mapped channel has an empty range (the
// bridge would refuse the whole file), and a line above it says which.
class ConditioningDialog : public QDialog
{
    Q_OBJECT

public:
    // defaults: the connector's module with nothing shaped (Restore Defaults);
    // channelLabels: "x (g)" for each channel, as the live view names them.
    ConditioningDialog(const ConditioningModel &model, const ConditioningModel &defaults, const QString &title,
                       const QStringList &channelLabels = {}, QWidget *parent = nullptr);
    ~ConditioningDialog() override;

    void setModel(const ConditioningModel &model);
    ConditioningModel model() const;
    bool acceptable() const;

    // The connector's values before conditioning, as the bridge reports them:
    // the latest are the live points of the pictures and the MIDI values
    // they give; while Learn is pressed the extremes since the last report
    // widen the input ranges (a hit between two reports too) and map the
    // channel.
    void seen(const StatusValues &raw);
    // "Sends now" on the MIDI page, e.g. "CC 7: 64"; empty without a value.
    QString midiSent(int channel) const;
    void setLearning(bool on);

private:
    struct Row
    {
        QCheckBox *map;
        QDoubleSpinBox *inLow;
        QDoubleSpinBox *inHigh;
        QDoubleSpinBox *outLow;
        QDoubleSpinBox *outHigh;
        QCheckBox *clamp;
        QCheckBox *invert;
        QCheckBox *smooth;
        QDoubleSpinBox *minCutoff;
        QDoubleSpinBox *beta;
        QDoubleSpinBox *deadband;
        QComboBox *midi;
        QSpinBox *midiChannel;
        QSpinBox *midiNumber;
        MappingPlot *plot;
        QLabel *midiNow;
    };

    Row makeRow(int channel, const QString &label);
    void updateEnabled();
    void updatePictures();

    std::unique_ptr<Ui_ConditioningDialog> ui;
    // What the dialog does not show (module, rarely changed parameters) comes from here.
    ConditioningModel shown;
    ConditioningModel defaults;
    QVector<Row> rows;
    QVector<float> lastRaw;
    // The lowest and highest value seen per channel since Learn was pressed.
    QVector<float> learnedLow;
    QVector<float> learnedHigh;
};
