#pragma once

#include "conditioningmodel.h"

#include <QDialog>
#include <QVector>

#include <memory>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;
class Ui_ConditioningDialog;

// One connector's conditioning, opened from its live view: per channel the
// mapping, smoothing and deadband (Values) and the MIDI assignment (MIDI),
// and for the connector sending on change, the heartbeat and the maximum
// rate. OK stays disabled while a mapped channel has an empty range (the
// bridge would refuse the whole file).
class ConditioningDialog : public QDialog
{
    Q_OBJECT

public:
    // defaults: the connector's module with nothing shaped (Restore Defaults).
    ConditioningDialog(const ConditioningModel &model, const ConditioningModel &defaults, const QString &title,
                       QWidget *parent = nullptr);
    ~ConditioningDialog() override;

    void setModel(const ConditioningModel &model);
    ConditioningModel model() const;
    bool acceptable() const;

    // The connector's values before conditioning, as the bridge reports them;
    // while Learn is pressed they widen the input ranges and map the channel.
    void seen(const QVector<float> &raw);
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
    };

    Row makeRow(int channel);
    void updateEnabled();

    std::unique_ptr<Ui_ConditioningDialog> ui;
    // What the dialog does not show (module, rarely changed parameters) comes from here.
    ConditioningModel shown;
    ConditioningModel defaults;
    QVector<Row> rows;
    // The lowest and highest value seen per channel since Learn was pressed.
    QVector<float> learnedLow;
    QVector<float> learnedHigh;
};
