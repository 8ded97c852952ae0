/*
 * Edits the conditioning of a module's channels and shows its effect before OK. setModel() writes
 * a model into the widgets, and model() reads them back over the copy kept in shown, so that
 * whatever has no widget is carried along. Most edits run updateEnabled(), which decides what can
 * be edited and whether OK is allowed, and then updatePictures(), which redraws the plots and the
 * MIDI texts. Live values come in through seen(), which feeds the same pictures and, while
 * learning, widens the input ranges.
 */
#include "conditioningdialog.h"

#include "mappingplot.h"
#include "midimessages.h"
#include "ui_conditioningdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>

#include <cmath>

namespace {

enum MidiColumn { MidiKind, MidiChannel, MidiNumber, MidiNow };

QDoubleSpinBox *number(double low, double high, int decimals)
{
    auto *box = new QDoubleSpinBox;
    box->setRange(low, high);
    box->setDecimals(decimals);
    box->setFrame(false);
    return box;
}

// Spin boxes round to their decimals, so two ends that differ by less than these four places can
// become equal, which updateEnabled() refuses on a mapped channel.
QDoubleSpinBox *value()
{
    return number(-1e7, 1e7, 4);
}

// The highest controller or note number for an assignment.
int highestNumber(ChannelShape::Midi kind)
{
    // A 14-bit controller uses two numbers, n and n + 32, so 31 is the last that has a partner
    // (63). MIDI reserves controllers 120 to 127 for channel mode messages, hence 119 for the
    // 7-bit kind. Notes use the whole range.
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

// The copy in shown must be set before the rows are made, because makeRow() reads from it whether
// notes are offered.
ConditioningDialog::ConditioningDialog(const ConditioningModel &model, const ConditioningModel &defaults,
                                       const QString &title, const QStringList &channelLabels, QWidget *parent)
    : QDialog(parent), ui(new Ui_ConditioningDialog), shown(model), defaults(defaults)
{
    ui->setupUi(this);
    setWindowTitle(title);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Fills the widgets only. The caller's model is not touched, and Cancel still drops the
    // change.
    connect(ui->buttonBox->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, this,
            [this] { setModel(this->defaults); });
    connect(ui->learnButton, &QPushButton::toggled, this, &ConditioningDialog::setLearning);
    connect(ui->onChangeBox, &QCheckBox::toggled, this, &ConditioningDialog::updateEnabled);

    // The rows must exist first: a table ignores header items and cell widgets set beyond its row
    // count.
    ui->midiTable->setRowCount(model.channels.size());
    // A missing label comes back as an empty string, and makeRow() then shows the number alone.
    for (int c = 0; c < model.channels.size(); ++c)
        rows.append(makeRow(c, channelLabels.value(c)));
    ui->channelsLayout->addStretch();
    ui->midiTable->resizeColumnsToContents();
    // "Sends now" takes the rest, so that "CC 7/39: 8191" is never cut.
    ui->midiTable->horizontalHeader()->setStretchLastSection(true);
    // Room for every channel's controls side by side, never scrolled sideways.
    ui->channelsArea->setMinimumWidth(ui->channelsWidget->minimumSizeHint().width()
                                      + ui->channelsArea->verticalScrollBar()->sizeHint().width() + 4);
    // All channels where they fit, else about three and a vertical scroll.
    ui->channelsArea->setMinimumHeight(qMin(ui->channelsWidget->sizeHint().height() + 4, 460));
    ui->midiTab->setEnabled(!rows.isEmpty());
    // Comes last because it fills the rows made above, and its closing updateEnabled() sets the
    // first state even if no widget changed.
    setModel(model);
}

ConditioningDialog::~ConditioningDialog() = default;

// Builds the widgets of one channel, places them in a group box and in the MIDI table, and
// connects them. The caller must append the returned row, since the slots reach the widgets only
// through rows.
ConditioningDialog::Row ConditioningDialog::makeRow(int channel, const QString &label)
{
    // Filled by position, so the order here must match the fields of Row. The widgets have no
    // parent yet; the layout and the table take them over below.
    Row row{new QCheckBox(tr("Map")),
            value(),
            value(),
            value(),
            value(),
            new QCheckBox(tr("Clamp")),
            new QCheckBox(tr("Invert")),
            new QCheckBox(tr("Smooth")),
            number(0.001, 1000, 3),
            number(0, 1e6, 4),
            number(0, 1e7, 4),
            new QComboBox,
            new QSpinBox,
            new QSpinBox,
            new MappingPlot,
            new QLabel};
    // People see channels counted from 1, object names count from 0: channel 0 with the label "X"
    // reads "1: X", and its Map box is named "map0".
    const QString name = label.isEmpty() ? QString::number(channel + 1) : QString::number(channel + 1) + ": " + label;
    ui->midiTable->setVerticalHeaderItem(channel, new QTableWidgetItem(name));
    const QString suffix = QString::number(channel);
    const QList<QPair<QWidget *, QString>> named{
        {row.map, "map"},       {row.inLow, "inLow"},         {row.inHigh, "inHigh"}, {row.outLow, "outLow"},
        {row.outHigh, "outHigh"}, {row.clamp, "clamp"},       {row.invert, "invert"}, {row.smooth, "smooth"},
        {row.minCutoff, "minCutoff"}, {row.beta, "beta"},     {row.deadband, "deadband"}, {row.plot, "mappingPlot"},
        {row.midiNow, "midiNow"}};
    for (const auto &widget : named)
        widget.first->setObjectName(widget.second + suffix);

    // Two lines a channel: the mapping, then smoothing and deadband; the
    // picture beside both.
    auto *box = new QGroupBox(tr("Channel %1").arg(name));
    auto *grid = new QGridLayout(box);
    auto caption = [box](const QString &text) { return new QLabel(text, box); };
    grid->addWidget(row.map, 0, 0);
    grid->addWidget(caption(tr("in")), 0, 1);
    grid->addWidget(row.inLow, 0, 2);
    grid->addWidget(caption(tr("to")), 0, 3);
    grid->addWidget(row.inHigh, 0, 4);
    grid->addWidget(caption(tr("out")), 0, 5);
    grid->addWidget(row.outLow, 0, 6);
    grid->addWidget(caption(tr("to")), 0, 7);
    grid->addWidget(row.outHigh, 0, 8);
    grid->addWidget(row.clamp, 1, 6, 1, 1);
    grid->addWidget(row.invert, 1, 8, 1, 1);
    grid->addWidget(row.smooth, 1, 0);
    grid->addWidget(caption(tr("min cut-off (Hz)")), 2, 0, 1, 2);
    grid->addWidget(row.minCutoff, 2, 2);
    grid->addWidget(caption(tr("beta")), 2, 3);
    grid->addWidget(row.beta, 2, 4);
    grid->addWidget(caption(tr("deadband")), 2, 5);
    grid->addWidget(row.deadband, 2, 6);
    grid->addWidget(row.plot, 0, 9, 3, 1, Qt::AlignTop);
    // Gives these boxes back the frame that number() takes away.
    for (QDoubleSpinBox *spin : {row.inLow, row.inHigh, row.outLow, row.outHigh, row.minCutoff, row.beta, row.deadband})
        spin->setFrame(true);
    ui->channelsLayout->addWidget(box);

    // Each entry carries its kind as data, and the kind is looked up by that, not by position.
    // Entries can therefore be left out or reordered.
    row.midi->addItem(tr("nothing"), int(ChannelShape::Midi::None));
    row.midi->addItem(tr("controller (7-bit)"), int(ChannelShape::Midi::Controller7));
    row.midi->addItem(tr("controller (14-bit)"), int(ChannelShape::Midi::Controller14));
    if (shown.digital)
        row.midi->addItem(tr("note on/off"), int(ChannelShape::Midi::Note));
    row.midiChannel->setRange(1, 16);
    ui->midiTable->setCellWidget(channel, MidiKind, row.midi);
    ui->midiTable->setCellWidget(channel, MidiChannel, row.midiChannel);
    ui->midiTable->setCellWidget(channel, MidiNumber, row.midiNumber);
    ui->midiTable->setCellWidget(channel, MidiNow, row.midiNow);

    // Connected only after the lists and ranges are filled, so that filling them runs no slot.
    for (QCheckBox *check : {row.map, row.smooth, row.clamp, row.invert})
        connect(check, &QCheckBox::toggled, this, &ConditioningDialog::updateEnabled);
    // The ends of the ranges decide whether OK is allowed, so they need the full update. The MIDI
    // channel and number below change no other widget's state, so the pictures are enough.
    for (QDoubleSpinBox *box : {row.inLow, row.inHigh, row.outLow, row.outHigh})
        connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &ConditioningDialog::updateEnabled);
    connect(row.midi, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ConditioningDialog::updateEnabled);
    for (QSpinBox *spin : {row.midiChannel, row.midiNumber})
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, &ConditioningDialog::updatePictures);
    return row;
}

// Each setter can run updateEnabled() while the rows are half filled. The call at the end settles
// the state for the complete model.
void ConditioningDialog::setModel(const ConditioningModel &model)
{
    shown = model;
    ui->onChangeBox->setChecked(model.onChange);
    ui->heartbeatSpin->setValue(model.heartbeatMs);
    ui->maxRateSpin->setValue(model.maxRate);
    ui->muteBox->setChecked(model.mute);
    // Extra channels in the model get no row, and rows beyond its channels keep what they show.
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
        // A kind that this list does not offer, such as a note on a module that is not digital, is
        // not found (-1) and becomes "nothing".
        row.midi->setCurrentIndex(qMax(0, row.midi->findData(int(shape.midi))));
        row.midiChannel->setValue(shape.midiChannel);
        // The limit must stand before the value, since a spin box cuts a value to its maximum:
        // under the 14-bit limit of 31, controller 74 would become 31.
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
    model.mute = ui->muteBox->isChecked();
    for (int c = 0; c < rows.size(); ++c) {
        // Needs shown to hold a channel for each row, because the index is not checked here.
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

// Asks the button itself, so that the rule for a valid set-up stands only in updateEnabled().
bool ConditioningDialog::acceptable() const
{
    return ui->buttonBox->button(QDialogButtonBox::Ok)->isEnabled();
}

// Brings every row's enabled state in line with its boxes, then allows OK only if no mapped
// channel has a range with equal ends. Reversed ends pass, as only equality is tested.
void ConditioningDialog::updateEnabled()
{
    QStringList empty;
    for (int c = 0; c < rows.size(); ++c) {
        const Row &row = rows[c];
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
        // Lowering the limit also changes the number: 74 becomes 31 on a switch from 7-bit to
        // 14-bit, and stays 31 on the way back.
        row.midiNumber->setMaximum(highestNumber(kind));
        // The ends of an unmapped channel are not tested, so they cannot block OK.
        if (mapped && (row.inLow->value() == row.inHigh->value() || row.outLow->value() == row.outHigh->value()))
            empty.append(QString::number(c + 1));
    }
    QPushButton *ok = ui->buttonBox->button(QDialogButtonBox::Ok);
    ok->setEnabled(empty.isEmpty());
    const QString reason = empty.isEmpty() ? QString()
                                           : tr("OK needs two different ends of each range on mapped channel %1.")
                                                 .arg(empty.join(", "));
    ok->setToolTip(reason);
    ui->okReason->setText(reason);
    ui->okReason->setVisible(!reason.isEmpty());
    // After the loop, so that the texts show numbers already cut to their new limits.
    updatePictures();
}

// The pictures and "Sends now" follow the dialog's settings before OK, so
// the effect of a change shows at once (the smoothing shows on the plot).
void ConditioningDialog::updatePictures()
{
    for (int c = 0; c < rows.size(); ++c) {
        const Row &row = rows[c];
        row.plot->setMapping(row.map->isChecked(), {row.inLow->value(), row.inHigh->value()},
                             {row.outLow->value(), row.outHigh->value()}, row.clamp->isChecked(),
                             row.invert->isChecked());
        // A channel for which no raw value has come is given NaN in place of a number.
        row.plot->setLive(c < lastRaw.size() ? double(lastRaw[c]) : NAN);
        // Must follow the two calls above, because midiSent() takes the mapped value from the
        // plot.
        row.midiNow->setText(midiSent(c));
    }
}

// Describes the MIDI message for the channel's present value, from the widgets and not from the
// stored model. The text is empty when nothing is assigned or the value is not finite.
QString ConditioningDialog::midiSent(int channel) const
{
    const Row &row = rows[channel];
    const double value = row.plot->mapped();
    const auto kind = ChannelShape::Midi(row.midi->currentData().toInt());
    if (kind == ChannelShape::Midi::None || !std::isfinite(value))
        return {};
    // The range the bridge places the value in: the output range when
    // mapped, else the module kind's.
    const ChannelShape &kindRange = defaults.channels.value(channel);
    // An unmapped value is placed within the input range of the defaults, not within the range
    // boxes, which are disabled then and may hold something else.
    const ConditionRange range = row.map->isChecked() ? ConditionRange{row.outLow->value(), row.outHigh->value()}
                                                      : ConditionRange{kindRange.inLow, kindRange.inHigh};
    const int number = row.midiNumber->value();
    switch (kind) {
    case ChannelShape::Midi::Note:
        return noteIsOn(value, range) ? tr("note %1 on").arg(number) : tr("note %1 off").arg(number);
    case ChannelShape::Midi::Controller14:
        // Names both controllers of the pair: number 7 is shown as "CC 7/39", followed by the
        // 14-bit value.
        return tr("CC %1/%2: %3").arg(number).arg(number + 32).arg(controllerValue(value, range, true));
    // Only the 7-bit controller gets here, since "nothing" has returned above.
    default:
        return tr("CC %1: %2").arg(number).arg(controllerValue(value, range, false));
    }
}

// Runs from the button and can also be called directly. Either way the ends learned so far are
// forgotten, so each learning starts afresh, while the range boxes keep their values.
void ConditioningDialog::setLearning(bool on)
{
    // Without the blocker, setChecked() would emit toggled and call this method a second time.
    const QSignalBlocker blocker(ui->learnButton);
    ui->learnButton->setChecked(on);
    learnedLow.clear();
    learnedHigh.clear();
}

void ConditioningDialog::seen(const StatusValues &raw)
{
    // Kept beyond this call, because an edit between two deliveries redraws the pictures from it.
    lastRaw = raw.latest;
    updatePictures();
    if (!ui->learnButton->isChecked())
        return;
    // The smallest of the three sizes, so that each index below is valid in both lists and in the
    // rows.
    const int count = qMin(qMin(raw.low.size(), raw.high.size()), rows.size());
    // True for the first values after learning was switched, as the lists are empty then. NaN
    // marks an end not seen yet. If the count grows later, all channels start again.
    if (learnedLow.size() < count) {
        learnedLow.resize(count);
        learnedHigh.resize(count);
        learnedLow.fill(NAN);
        learnedHigh.fill(NAN);
    }
    for (int c = 0; c < count; ++c) {
        // One value that is not finite skips this channel for this delivery and leaves its learned
        // ends alone.
        if (!std::isfinite(raw.low[c]) || !std::isfinite(raw.high[c]))
            continue;
        // NaN compares false: the first values set both ends.
        learnedLow[c] = std::isnan(learnedLow[c]) ? raw.low[c] : qMin(learnedLow[c], raw.low[c]);
        learnedHigh[c] = std::isnan(learnedHigh[c]) ? raw.high[c] : qMax(learnedHigh[c], raw.high[c]);
        // A channel that has not moved is left as it was, since equal ends would block OK. If 0.2
        // is all that was seen, nothing is set; once 0.1 and 0.5 have come, Map is checked and the
        // input range becomes 0.1 to 0.5.
        if (learnedHigh[c] > learnedLow[c]) {
            rows[c].map->setChecked(true);
            rows[c].inLow->setValue(learnedLow[c]);
            rows[c].inHigh->setValue(learnedHigh[c]);
        }
    }
}
