#include "liveview.h"

#include "connectors.h"
#include "drivers.h"
#include "oscaddress.h"
#include "plotview.h"

#include <QApplication>
#include <QClipboard>
#include <QPainter>

#include <cmath>

namespace {

const int plainColumns = 3;
// The silence any module may keep before "no data"; a driver that writes
// more seldom gets twice its own time, for the jitter of a module's clock
// against the board's (the GPS: 0.95 to 1.02 s).
const int shortestSilenceMs = 1000;
const int barHeight = 4;
const int plotHeight = 64;
// Values arrive at most 30 times a second: room for the plot's seconds and
// a few more for the larger view.
const std::size_t historySamples = 30 * 20;

} // namespace

LiveView::LiveView(QWidget *parent) : QWidget(parent)
{
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    setFont(small);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    sinceData.start();
    shapeAction = new QAction(tr("Shape values..."), this);
    shapeAction->setObjectName("shapeAction");
    shapeAction->setEnabled(false);
    connect(shapeAction, &QAction::triggered, this, &LiveView::conditioningRequested);
    addAction(shapeAction);

    plotAction = new QAction(tr("Show &plot"), this);
    plotAction->setObjectName("plotAction");
    plotAction->setCheckable(true);
    connect(plotAction, &QAction::toggled, this, &LiveView::setPlotShown);
    addAction(plotAction);
    largerAction = new QAction(tr("&Larger plot..."), this);
    largerAction->setObjectName("largerPlotAction");
    largerAction->setEnabled(false);
    connect(largerAction, &QAction::triggered, this, &LiveView::largerPlotRequested);
    addAction(largerAction);
    copyAction = new QAction(tr("&Copy OSC address"), this);
    copyAction->setObjectName("copyAddressAction");
    copyAction->setEnabled(false);
    connect(copyAction, &QAction::triggered, this, [this] {
        QApplication::clipboard()->setText(oscAddress());
        emit addressCopied(oscAddress());
    });
    addAction(copyAction);
    muteAction = new QAction(tr("&Mute output"), this);
    muteAction->setObjectName("muteAction");
    muteAction->setCheckable(true);
    muteAction->setEnabled(false);
    // Only the user's choice asks; setMuted() shows what the set-up says.
    connect(muteAction, &QAction::triggered, this, &LiveView::muteRequested);
    addAction(muteAction);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    plot = new PlotView(this);
    plot->setSeconds(plotSeconds);
    plot->hide();
    clock.start();
    resetHistories(1);
}

double LiveView::clockSeconds() const
{
    return clock.nsecsElapsed() / 1e9;
}

void LiveView::resetHistories(int channels)
{
    sent = std::make_unique<ValueHistory>(channels, historySamples);
    rawValues = std::make_unique<ValueHistory>(channels, historySamples);
    plot->setHistories(sent.get(), nullptr);
}

void LiveView::setPlotShown(bool shown)
{
    if (shown == !plot->isHidden())
        return;
    plotAction->setChecked(shown);
    plot->setVisible(shown);
    updateGeometry();
    changed = true;
}

bool LiveView::plotShown() const
{
    return !plot->isHidden();
}

QStringList LiveView::channelLabels() const
{
    QStringList labels;
    const QStringList names = module.channelNames();
    for (int c = 0; c < names.size(); ++c) {
        const QString unit = module.channelUnit(c);
        labels.append(unit.isEmpty() ? names[c] : names[c] + " (" + unit + ')');
    }
    return labels;
}

// Units that are formats (the GPS's "hhmmss.sss") stay out of the cells,
// which have room for a number and a unit of a few letters.
QString LiveView::cellUnit(int channel) const
{
    const QString unit = module.channelUnit(channel);
    return unit.size() <= 3 ? unit : QString();
}

int LiveView::numbersHeight() const
{
    return rows * cellHeight();
}

void LiveView::resizeEvent(QResizeEvent *)
{
    plot->setGeometry(0, numbersHeight() + 2, width() - 4, plotHeight);
}

void LiveView::mouseDoubleClickEvent(QMouseEvent *)
{
    if (shapeAction->isEnabled())
        emit conditioningRequested();
}

int LiveView::silenceLimitMs(const Module &module)
{
    return qMax(shortestSilenceMs, 2 * zintoboard::driverFor(module.code.toStdString()).periodMs);
}

void LiveView::setModule(const Module &newModule)
{
    if (newModule.name == module.name)
        return;
    module = newModule;
    silenceMs = silenceLimitMs(module);
    for (QAction *action : {shapeAction, largerAction, copyAction, muteAction})
        action->setEnabled(!module.name.isEmpty());
    // The names of one-value modules ("level") say nothing the box does not.
    const QStringList names = module.channelNames();
    plot->setModule(module);
    plot->setChannelNames(names.size() > 1 ? names : QStringList());
    clear();
    updateGeometry();
    updateToolTip();
}

void LiveView::setConnector(int newConnector)
{
    connector = newConnector;
    updateToolTip();
}

QString LiveView::oscAddress() const
{
    if (module.name.isEmpty() || connector < 1)
        return {};
    return QString::fromStdString(
        zintoboard::oscAddress(zintoboard::connectorName(connector, module.shortname.toStdString()),
                               board.toStdString()));
}

void LiveView::setBoard(const QString &name)
{
    board = name;
    updateToolTip();
}

void LiveView::setRate(qint64 perSecond)
{
    if (perSecond == rate)
        return;
    rate = perSecond;
    updateToolTip();
}

void LiveView::setMuted(bool muted)
{
    if (muted == muteAction->isChecked())
        return;
    muteAction->setChecked(muted);
    updateToolTip();
    changed = true;
}

// A hint says what is wrong; otherwise the address to type into a patch.
void LiveView::updateToolTip()
{
    if (!hint.isEmpty()) {
        setToolTip(hint);
        return;
    }
    QString tip = oscAddress();
    if (!tip.isEmpty())
        tip += "\n" + channelLabels().join(", ");
    if (!tip.isEmpty() && muteAction->isChecked())
        tip += "\n" + tr("muted: sends nothing");
    else if (!tip.isEmpty() && rate >= 0)
        tip += "\n" + tr("%1 messages/s").arg(rate);
    setToolTip(tip);
}

void LiveView::clear()
{
    values.clear();
    raw.clear();
    ranges.clear();
    formats.clear();
    rawFormats.clear();
    rate = -1;
    updateToolTip();
    resetHistories(qMax(1, module.channels.size()));
    sinceData.restart();
    changed = true;
}

void LiveView::setValues(const StatusValues &sentValues, const StatusValues &rawValuesRead)
{
    const QVector<float> &newValues = sentValues.latest;
    const QVector<float> &newRaw = rawValuesRead.latest;
    const bool conditioned = newRaw.size() == newValues.size() && !newRaw.isEmpty();
    if (ranges.size() != newValues.size() || conditioned != !raw.isEmpty()) {
        // Values as read span the catalogue's natural range (a bar is full
        // at the top of what the sensor can read); conditioned ones, whose
        // range the shaping sets, grow from zero to what they have shown.
        ranges.clear();
        for (int i = 0; i < newValues.size(); ++i) {
            const zintoboard::Channel *natural = module.record && std::size_t(i) < module.record->channels.size()
                                                     ? &module.record->channels[std::size_t(i)]
                                                     : nullptr;
            ranges.append(natural && !conditioned ? Range{float(natural->low), float(natural->high)} : Range{0, 0});
        }
        if (conditioned != !raw.isEmpty())
            updateGeometry();
    }
    formats.resize(newValues.size());
    rawFormats.resize(conditioned ? newRaw.size() : 0);
    for (int i = 0; i < rawFormats.size(); ++i)
        rawFormats[i].take(newRaw[i]);
    for (int i = 0; i < newValues.size(); ++i) {
        if (!std::isfinite(newValues[i]))
            continue;
        formats[i].take(newValues[i]);
        ranges[i].low = qMin(ranges[i].low, newValues[i]);
        ranges[i].high = qMax(ranges[i].high, newValues[i]);
    }
    if (sent->channels() != newValues.size() && !newValues.isEmpty())
        resetHistories(newValues.size());
    const double now = clockSeconds();
    const auto append = [now](ValueHistory &history, const StatusValues &span) {
        const bool extremes = span.low.size() == span.latest.size() && span.high.size() == span.latest.size();
        history.append(now, span.latest.constData(), span.latest.size(), extremes ? span.low.constData() : nullptr,
                       extremes ? span.high.constData() : nullptr);
    };
    append(*sent, sentValues);
    if (conditioned)
        append(*rawValues, rawValuesRead);
    else
        rawValues->clear();
    values = newValues;
    raw = conditioned ? newRaw : QVector<float>();
    plot->setHistories(sent.get(), rawHistory());
    sinceData.restart();
    changed = true;
}

void LiveView::setHint(const QString &newHint)
{
    if (newHint == hint)
        return;
    hint = newHint;
    updateToolTip();
    changed = true;
}

bool LiveView::silent() const
{
    return !module.name.isEmpty() && sinceData.elapsed() > silenceMs;
}

void LiveView::frame()
{
    if (silent() != shownSilent) {
        shownSilent = silent();
        changed = true;
    }
    // The plot under the numbers draws itself.
    if (changed)
        update(0, 0, width(), numbersHeight());
    changed = false;
    if (plot->isVisible()) {
        plot->setNow(clockSeconds());
        plot->update();
    }
}

QString LiveView::text() const
{
    if (!hint.isEmpty())
        return hint;
    if (muteAction->isChecked())
        return tr("muted");
    if (silent())
        return tr("no data");
    QStringList numbers;
    for (int i = 0; i < values.size(); ++i)
        numbers.append(cellText(i));
    return numbers.join(raw.isEmpty() ? " " : ", ");
}

// "512" or, conditioned, "512 → 0.5000".
QString LiveView::cellText(int channel) const
{
    const QString value = formats.value(channel).text(values[channel]);
    return raw.isEmpty() ? value : rawFormats.value(channel).text(raw[channel]) + QString::fromUtf8(" → ") + value;
}

// Four decimals below 100, then six significant digits (a GPS position in
// ddmm.mmmm to a fraction of a metre, its time of day to the millisecond). A
// channel only ever loses decimals, so its numbers stop changing shape once
// it has shown its range.
void LiveView::Format::take(float value)
{
    if (!std::isfinite(value))
        return;
    whole = whole && value == std::round(value) && std::fabs(value) < 1e9f;
    const float size = std::fabs(value);
    const int wanted = size < 100 ? 4 : size < 1000 ? 3 : size < 1e4f ? 2 : size < 1e5f ? 1 : 0;
    decimals = qMin(decimals, wanted);
}

QString LiveView::Format::text(float value) const
{
    if (!std::isfinite(value))
        return QString::number(double(value));
    if (whole && value == std::round(value) && std::fabs(value) < 1e9f)
        return QString::number(qint64(value));
    return QString::number(double(value), 'f', decimals);
}

int LiveView::channelCount() const
{
    return qMax(module.channels.size(), values.size());
}

// Three to a row as read; beside their raw values as few as the rows allow.
int LiveView::columns() const
{
    return raw.isEmpty() ? plainColumns : qMax(1, (channelCount() + rows - 1) / rows);
}

void LiveView::setRows(int count)
{
    rows = qMax(1, count);
    updateGeometry();
}

int LiveView::rowsFor(int channels)
{
    return (channels + plainColumns - 1) / plainColumns;
}

int LiveView::cellHeight() const
{
    return fontMetrics().height() + barHeight + 3;
}

QSize LiveView::sizeHint() const
{
    // Three cells of a signed number with five digits each.
    return {fontMetrics().horizontalAdvance('0') * 23, numbersHeight() + (plotShown() ? plotHeight + 4 : 0)};
}

void LiveView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect numbers(0, 0, width(), numbersHeight());
    if (!hint.isEmpty()) {
        painter.setPen(QColor(180, 90, 0));
        painter.drawText(numbers, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, hint);
        return;
    }
    if (muteAction->isChecked()) {
        painter.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
        painter.drawText(numbers, Qt::AlignLeft | Qt::AlignVCenter, tr("muted"));
        return;
    }
    if (silent()) {
        painter.setPen(QColor(190, 0, 0));
        painter.drawText(numbers, Qt::AlignLeft | Qt::AlignVCenter, tr("no data"));
        return;
    }
    const int count = values.size();
    const int perRow = qMin(count, columns());
    for (int i = 0; i < count; ++i) {
        const int width = this->width() / perRow;
        const QRect cell((i % columns()) * width, (i / columns()) * cellHeight(), width - 4, cellHeight());
        paintCell(painter, cell, i);
    }
}

// The number above a bar that runs from zero to the value within the
// channel's range, so that signed axes grow either way from their zero.
void LiveView::paintCell(QPainter &painter, const QRect &cell, int channel)
{
    const float value = values[channel];
    painter.setPen(palette().color(QPalette::WindowText));
    // Too wide for the cell: smaller, never cut.
    const QString text = cellText(channel);
    const QString unit = cellUnit(channel).isEmpty() ? QString() : ' ' + cellUnit(channel);
    const int textWidth = fontMetrics().horizontalAdvance(text + unit);
    painter.save();
    if (textWidth > cell.width()) {
        QFont smaller = font();
        smaller.setPointSizeF(smaller.pointSizeF() * cell.width() / textWidth);
        painter.setFont(smaller);
    }
    const QRect line = cell.adjusted(0, 0, 0, -barHeight - 2);
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
    painter.drawText(line.adjusted(painter.fontMetrics().horizontalAdvance(text), 0, 0, 0),
                     Qt::AlignLeft | Qt::AlignVCenter, unit);
    painter.restore();

    const QRect track(cell.left(), cell.bottom() - barHeight - 1, cell.width(), barHeight);
    painter.fillRect(track, palette().color(QPalette::Midlight));
    Range range = ranges[channel];
    // A signed channel keeps its zero in the middle.
    if (range.low < 0)
        range = {-qMax(-range.low, range.high), qMax(-range.low, range.high)};
    if (!(range.high > range.low) || !std::isfinite(value))
        return;
    auto x = [&](float v) { return track.left() + int(std::lround((v - range.low) / (range.high - range.low) * track.width())); };
    const int zero = x(qBound(range.low, 0.0f, range.high));
    const int end = x(value);
    painter.fillRect(QRect(QPoint(qMin(zero, end), track.top()), QPoint(qMax(zero, end), track.bottom())),
                     palette().color(QPalette::Highlight));
}
