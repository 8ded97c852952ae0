#include "plotview.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

PlotView::PlotView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PlotView::setHistories(const ValueHistory *newSent, const ValueHistory *newRaw)
{
    sent = newSent;
    raw = newRaw;
    update();
}

void PlotView::setChannelNames(const QStringList &newNames)
{
    names = newNames;
    update();
}

void PlotView::setSeconds(double newSeconds)
{
    if (newSeconds > 0)
        seconds = newSeconds;
}

void PlotView::setNow(double newNow)
{
    now = newNow;
}

QSize PlotView::sizeHint() const
{
    return {240, 90};
}

QSize PlotView::minimumSizeHint() const
{
    return {120, 48};
}

QColor PlotView::channelColor(int channel)
{
    // Nine hues that stay apart on white, for the IMU's nine channels.
    static const QColor colors[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28), QColor(0x2c, 0xa0, 0x2c),
                                    QColor(0x94, 0x67, 0xbd), QColor(0xff, 0x7f, 0x0e), QColor(0x8c, 0x56, 0x4b),
                                    QColor(0xe3, 0x77, 0xc2), QColor(0x17, 0xbe, 0xcf), QColor(0x7f, 0x7f, 0x7f)};
    return colors[static_cast<std::size_t>(channel) % (sizeof colors / sizeof colors[0])];
}

void PlotView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    painter.setPen(palette().mid().color());
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    const int legendHeight = names.isEmpty() ? 0 : fontMetrics().height() + 2;
    const QRect area = rect().adjusted(2, 2 + legendHeight, -2, -2);
    if (raw != nullptr)
        paintHistory(painter, area, *raw, true);
    if (sent != nullptr)
        paintHistory(painter, area, *sent, false);

    int x = 4;
    for (int c = 0; c < names.size(); ++c) {
        painter.setPen(channelColor(c));
        painter.drawText(QPoint(x, fontMetrics().ascent() + 2), names[c]);
        x += fontMetrics().horizontalAdvance(names[c]) + 8;
    }
}

void PlotView::paintHistory(QPainter &painter, const QRect &area, const ValueHistory &history, bool pale)
{
    if (history.size() == 0 || area.width() <= 0 || area.height() <= 0)
        return;
    const double start = now - seconds;
    // One scale for all channels of a history, so that axes of one sensor
    // compare; it spans what the span shows, with a little room.
    std::vector<std::vector<ValueHistory::Column>> columns;
    float low = INFINITY;
    float high = -INFINITY;
    for (int c = 0; c < history.channels(); ++c) {
        columns.push_back(history.columns(c, start, now, area.width()));
        for (const auto &column : columns.back()) {
            if (!column.empty) {
                low = std::min(low, column.low);
                high = std::max(high, column.high);
            }
        }
    }
    if (!(low <= high))
        return;
    if (high - low < 1e-6f) {
        low -= 0.5f;
        high += 0.5f;
    }
    const double scale = (area.height() - 1) / double(high - low);
    auto y = [&](float v) { return area.bottom() - (v - low) * scale; };

    // Thin cosmetic pens, one polyline and one batch of strokes a channel:
    // wide pens and painter paths go through the stroker, which cost sixteen
    // plots a third of a core.
    QPolygonF line;
    QVector<QLineF> strokes;
    for (int c = 0; c < history.channels(); ++c) {
        QColor color = channelColor(c);
        if (pale)
            color.setAlpha(90);
        QPen pen(color, 1);
        pen.setCosmetic(true);
        painter.setPen(pen);
        // A line through the columns' middles, and a vertical stroke where a
        // column spans more than one value, so fast changes show their extent.
        line.clear();
        strokes.clear();
        for (int x = 0; x < area.width(); ++x) {
            const auto &column = columns[static_cast<std::size_t>(c)][static_cast<std::size_t>(x)];
            if (column.empty)
                continue;
            const double px = area.left() + x;
            line.append(QPointF(px, (y(column.low) + y(column.high)) / 2));
            if (column.high > column.low)
                strokes.append(QLineF(px, y(column.low), px, y(column.high)));
        }
        painter.drawPolyline(line);
        painter.drawLines(strokes);
    }
}
