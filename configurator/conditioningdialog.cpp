#include "conditioningdialog.h"

#include "ui_conditioningdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSpinBox>

#include <cmath>

namespace {

enum ValueColumn { Map, InLow, InHigh, OutLow, OutHigh, Clamp, Invert, Smooth, MinCutoff, Beta, Deadband };
enum MidiColumn { MidiKind, MidiChannel, MidiNumber };

QDoubleSpinBox *number(double low, double high, int decimals)
{
    auto *box = new QDoubleSpinBox;
    box->setRange(low, high);
    box->setDecimals(decimals);
    box->setFrame(false);
    return box;
}

QDoubleSpinBox *value()
{
    return number(-1e7, 1e7, 4);
}

// The highest controller or note number for an assignment.
int highestNumber(ChannelShape::Midi kind)
{
    switch (kind) {
    case ChannelShape::Midi::Controller14:
        return 31;
    case ChannelShape::Midi::Controller7:
        return 119;
    default:
        return 127;
    }
}

} // namespace

ConditioningDialog::ConditioningDialog(const ConditioningModel &model, const ConditioningModel &defaults,
                                       const QString &title, QWidget *parent)
    : QDialog(parent), ui(new Ui_ConditioningDialog), shown(model), defaults(defaults)
{
    ui->setupUi(this);
    setWindowTitle(title);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ui->buttonBox->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, this,
            [this] { setModel(this->defaults); });
    connect(ui->learnButton, &QPushButton::toggled, this, &ConditioningDialog::setLearning);
    connect(ui->onChangeBox, &QCheckBox::toggled, this, &ConditioningDialog::updateEnabled);

    ui->valuesTable->setRowCount(model.channels.size());
    ui->midiTable->setRowCount(model.channels.size());
    for (int c = 0; c < model.channels.size(); ++c)
        rows.append(makeRow(c));
    for (QTableWidget *table : {ui->valuesTable, ui->midiTable})
        table->resizeColumnsToContents();
    ui->midiTab->setEnabled(!rows.isEmpty());
    setModel(model);
}

ConditioningDialog::~ConditioningDialog() = default;

ConditioningDialog::Row ConditioningDialog::makeRow(int channel)
{
    Row row{new QCheckBox, value(), value(), value(), value(), new QCheckBox, new QCheckBox, new QCheckBox,
            number(0.001, 1000, 3), number(0, 1e6, 4), number(0, 1e7, 4), new QComboBox, new QSpinBox, new QSpinBox};
    const QString name = QString::number(channel + 1);
    ui->valuesTable->setVerticalHeaderItem(channel, new QTableWidgetItem(name));
    ui->midiTable->setVerticalHeaderItem(channel, new QTableWidgetItem(name));
    const QList<QWidget *> values{row.map,    row.inLow,  row.inHigh, row.outLow,    row.outHigh, row.clamp,
                                  row.invert, row.smooth, row.minCutoff, row.beta, row.deadband};
    for (int column = 0; column < values.size(); ++column)
        ui->valuesTable->setCellWidget(channel, column, values[column]);

    row.midi->addItem(tr("nothing"), int(ChannelShape::Midi::None));
    row.midi->addItem(tr("controller (7-bit)"), int(ChannelShape::Midi::Controller7));
    row.midi->addItem(tr("controller (14-bit)"), int(ChannelShape::Midi::Controller14));
    if (shown.digital)
        row.midi->addItem(tr("note on/off"), int(ChannelShape::Midi::Note));
    row.midiChannel->setRange(1, 16);
    ui->midiTable->setCellWidget(channel, MidiKind, row.midi);
    ui->midiTable->setCellWidget(channel, MidiChannel, row.midiChannel);
    ui->midiTable->setCellWidget(channel, MidiNumber, row.midiNumber);

    for (QCheckBox *box : {row.map, row.smooth})
        connect(box, &QCheckBox::toggled, this, &ConditioningDialog::updateEnabled);
    for (QDoubleSpinBox *box : {row.inLow, row.inHigh, row.outLow, row.outHigh})
        connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &ConditioningDialog::updateEnabled);
    connect(row.midi, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ConditioningDialog::updateEnabled);
    return row;
}

void ConditioningDialog::setModel(const ConditioningModel &model)
{
    shown = model;
    ui->onChangeBox->setChecked(model.onChange);
    ui->heartbeatSpin->setValue(model.heartbeatMs);
    ui->maxRateSpin->setValue(model.maxRate);
    for (int c = 0; c < rows.size() && c < model.channels.size(); ++c) {
        const ChannelShape &shape = model.channels[c];
        const Row &row = rows[c];
        row.map->setChecked(shape.mapped);
        row.inLow->setValue(shape.inLow);
        row.inHigh->setValue(shape.inHigh);
        row.outLow->setValue(shape.outLow);
        row.outHigh->setValue(shape.outHigh);
        row.clamp->setChecked(shape.clamp);
        row.invert->setChecked(shape.invert);
        row.smooth->setChecked(shape.smooth);
        row.minCutoff->setValue(shape.minCutoff);
        row.beta->setValue(shape.beta);
        row.deadband->setValue(shape.deadband);
        row.midi->setCurrentIndex(qMax(0, row.midi->findData(int(shape.midi))));
        row.midiChannel->setValue(shape.midiChannel);
        row.midiNumber->setMaximum(highestNumber(shape.midi));
        row.midiNumber->setValue(shape.midiNumber);
    }
    updateEnabled();
}

ConditioningModel ConditioningDialog::model() const
{
    ConditioningModel model = shown;
    model.onChange = ui->onChangeBox->isChecked();
    model.heartbeatMs = ui->heartbeatSpin->value();
    model.maxRate = ui->maxRateSpin->value();
    for (int c = 0; c < rows.size(); ++c) {
        ChannelShape &shape = model.channels[c];
        const Row &row = rows[c];
        shape.mapped = row.map->isChecked();
        shape.inLow = row.inLow->value();
        shape.inHigh = row.inHigh->value();
        shape.outLow = row.outLow->value();
        shape.outHigh = row.outHigh->value();
        shape.clamp = row.clamp->isChecked();
        shape.invert = row.invert->isChecked();
        shape.smooth = row.smooth->isChecked();
        shape.minCutoff = row.minCutoff->value();
        shape.beta = row.beta->value();
        shape.deadband = row.deadband->value();
        shape.midi = ChannelShape::Midi(row.midi->currentData().toInt());
        shape.midiChannel = row.midiChannel->value();
        shape.midiNumber = row.midiNumber->value();
    }
    return model;
}

bool ConditioningDialog::acceptable() const
{
    return ui->buttonBox->button(QDialogButtonBox::Ok)->isEnabled();
}

void ConditioningDialog::updateEnabled()
{
    bool ranges = true;
    for (const Row &row : rows) {
        const bool mapped = row.map->isChecked();
        for (QWidget *widget : {static_cast<QWidget *>(row.inLow), static_cast<QWidget *>(row.inHigh),
                                static_cast<QWidget *>(row.outLow), static_cast<QWidget *>(row.outHigh),
                                static_cast<QWidget *>(row.clamp), static_cast<QWidget *>(row.invert)})
            widget->setEnabled(mapped);
        row.minCutoff->setEnabled(row.smooth->isChecked());
        row.beta->setEnabled(row.smooth->isChecked());
        row.deadband->setEnabled(ui->onChangeBox->isChecked());
        const auto kind = ChannelShape::Midi(row.midi->currentData().toInt());
        row.midiChannel->setEnabled(kind != ChannelShape::Midi::None);
        row.midiNumber->setEnabled(kind != ChannelShape::Midi::None);
        row.midiNumber->setMaximum(highestNumber(kind));
        if (mapped && (row.inLow->value() == row.inHigh->value() || row.outLow->value() == row.outHigh->value()))
            ranges = false;
    }
    QPushButton *ok = ui->buttonBox->button(QDialogButtonBox::Ok);
    ok->setEnabled(ranges);
    ok->setToolTip(ranges ? QString() : tr("A mapped channel needs two different ends of each range."));
}

void ConditioningDialog::setLearning(bool on)
{
    const QSignalBlocker blocker(ui->learnButton);
    ui->learnButton->setChecked(on);
    learnedLow.clear();
    learnedHigh.clear();
}

void ConditioningDialog::seen(const QVector<float> &raw)
{
    if (!ui->learnButton->isChecked())
        return;
    const int count = qMin(raw.size(), rows.size());
    if (learnedLow.size() < count) {
        learnedLow.resize(count);
        learnedHigh.resize(count);
        learnedLow.fill(NAN);
        learnedHigh.fill(NAN);
    }
    for (int c = 0; c < count; ++c) {
        if (!std::isfinite(raw[c]))
            continue;
        // NaN compares false: the first value sets both ends.
        learnedLow[c] = std::isnan(learnedLow[c]) ? raw[c] : qMin(learnedLow[c], raw[c]);
        learnedHigh[c] = std::isnan(learnedHigh[c]) ? raw[c] : qMax(learnedHigh[c], raw[c]);
        if (learnedHigh[c] > learnedLow[c]) {
            rows[c].map->setChecked(true);
            rows[c].inLow->setValue(learnedLow[c]);
            rows[c].inHigh->setValue(learnedHigh[c]);
        }
    }
}
