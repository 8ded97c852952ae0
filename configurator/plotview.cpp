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

// The lines are set as vertical runs of pixels straight into an image, one
// run per pixel column: the painter's line drawing cost sixteen plots a
// tenth of a core at 30 frames a second, this a small part of that.
void PlotView::paintEvent(QPaintEvent *)
{
    if (frame.size() != size())
        frame = QImage(size(), QImage::Format_RGB32);
    frame.fill(palette().mid().color());
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    const QRgb base = palette().base().color().rgb();
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        std::fill_n(reinterpret_cast<QRgb *>(frame.scanLine(y)) + inner.left(), inner.width(), base);

    const int legendHeight = names.isEmpty() ? 0 : fontMetrics().height() + 2;
    const QRect area = rect().adjusted(2, 2 + legendHeight, -2, -2);
    if (raw != nullptr)
        paintHistory(area, *raw, true);
    if (sent != nullptr)
        paintHistory(area, *sent, false);

    QPainter painter(this);
    painter.drawImage(0, 0, frame);
    int x = 4;
    // As many names as fit whole, each in its channel's colour.
    for (int c = 0; c < names.size(); ++c) {
        const int advance = fontMetrics().horizontalAdvance(names[c]);
        if (x + advance > width() - 2)
            break;
        painter.setPen(channelColor(c));
        painter.drawText(QPoint(x, fontMetrics().ascent() + 2), names[c]);
        x += advance + 8;
    }
}

// A pale colour is the channel's mixed into the background, as the values
// as read lie under the values as sent.
void PlotView::paintHistory(const QRect &area, const ValueHistory &history, bool pale)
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
    auto y = [&](float v) {
        return std::clamp(int(std::lround(area.bottom() - (v - low) * scale)), area.top(), area.bottom());
    };

    const QColor background = palette().base().color();
    for (int c = 0; c < history.channels(); ++c) {
        QColor color = channelColor(c);
        if (pale)
            color = QColor::fromRgbF(background.redF() + (color.redF() - background.redF()) * 0.35,
                                     background.greenF() + (color.greenF() - background.greenF()) * 0.35,
                                     background.blueF() + (color.blueF() - background.blueF()) * 0.35);
        const QRgb pixel = color.rgb();
        // Each column's run spans its values and reaches back to the middle
        // of the column before, so the runs join into a line and fast
        // changes show their extent.
        int previous = -1;
        for (int x = 0; x < area.width(); ++x) {
            const auto &column = columns[static_cast<std::size_t>(c)][static_cast<std::size_t>(x)];
            if (column.empty)
                continue;
            const int top = y(column.high);
            const int bottom = y(column.low);
            const int from = previous < 0 ? top : std::min(top, previous);
            const int to = previous < 0 ? bottom : std::max(bottom, previous);
            for (int row = from; row <= to; ++row)
                reinterpret_cast<QRgb *>(frame.scanLine(row))[area.left() + x] = pixel;
            previous = (top + bottom) / 2;
        }
    }
}
