/*
 * Draws how one range of values is carried onto another, with the latest value as a dot.
 * setMapping and setLive store what they are given and ask for a repaint; paintEvent does the
 * drawing. The line and the dot go through the same RangeMapping, so the dot follows the line.
 */
#include "mappingplot.h"

#include "plotview.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

MappingPlot::MappingPlot(QWidget *parent) : QWidget(parent), live(NAN)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void MappingPlot::setMapping(bool newMapped, ConditionRange newInput, ConditionRange newOutput, bool newClamp,
                             bool newInvert)
{
    isMapped = newMapped;
    input = newInput;
    // Unmapped, both axes take the input range, so the line is the plain diagonal.
    output = newMapped ? newOutput : newInput;
    clamp = newClamp;
    invert = newInvert;
    mapping = newMapped ? RangeMapping(input, output, clamp, invert) : RangeMapping(input, input, false, false);
    update();
}

void MappingPlot::setLive(double raw)
{
    live = raw;
    update();
}

double MappingPlot::mapped() const
{
    return std::isfinite(live) ? mapping.map(live) : NAN;
}

QSize MappingPlot::sizeHint() const
{
    return {96, 64};
}

// The input range spans the middle two thirds across, so that values beyond
// it (extrapolated or clamped) show too; the output range likewise upwards.
void MappingPlot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().base());
    painter.setPen(palette().mid().color());
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const double inSpan = input.high - input.low;
    const double outLow = std::min(output.low, output.high);
    const double outSpan = std::max(output.low, output.high) - outLow;
    // The lambdas x and y divide by these spans, so an empty or non-finite range leaves just the
    // frame. An input range that falls (negative span) is still drawn.
    if (!(inSpan != 0) || !(outSpan > 0) || !std::isfinite(inSpan) || !std::isfinite(outSpan))
        return;
    const QRectF area = QRectF(rect()).adjusted(3, 3, -3, -3);
    auto x = [&](double v) { return area.left() + area.width() * (1.0 / 6 + (v - input.low) / inSpan * 2.0 / 3); };
    auto y = [&](double v) { return area.bottom() - area.height() * (1.0 / 6 + (v - outLow) / outSpan * 2.0 / 3); };

    painter.setPen(QPen(palette().midlight().color(), 1, Qt::DashLine));
    painter.drawRect(QRectF(QPointF(x(input.low), y(outLow + outSpan)), QPointF(x(input.high), y(outLow))));

    // The line across the whole picture: sampled, as a clamp bends it.
    QPainterPath path;
    const int steps = 48;
    for (int i = 0; i <= steps; ++i) {
        // Runs a quarter span past each end, which fills the width: for an input of 0 to 100 the
        // samples go from -25 to 125, which x places at 1/6 - 1/6 = 0 and 1/6 + 5/6 = 1.
        const double value = input.low + inSpan * (-0.25 + 1.5 * i / steps);
        const QPointF point(x(value), std::clamp(y(mapping.map(value)), area.top(), area.bottom()));
        if (i == 0)
            path.moveTo(point);
        else
            path.lineTo(point);
    }
    painter.setPen(QPen(isMapped ? palette().text().color() : palette().mid().color(), 1.5));
    painter.drawPath(path);

    if (std::isfinite(live)) {
        // A value far outside the range stays visible, held at the edge.
        const QPointF dot(std::clamp(x(live), area.left(), area.right()),
                          std::clamp(y(mapped()), area.top(), area.bottom()));
        painter.setPen(Qt::NoPen);
        painter.setBrush(PlotView::channelColor(0));
        painter.drawEllipse(dot, 3.5, 3.5);
    }
}
