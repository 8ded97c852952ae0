#include "plotview.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

const int legendGap = 8;

// The GPS writes positions as the module sends them, degrees and minutes in
// one number (ddmm.mmmm): 4807.038 is 48° 7.038'.
double degrees(float degreesAndMinutes)
{
    const double whole = std::trunc(double(degreesAndMinutes) / 100);
    return whole + (double(degreesAndMinutes) - whole * 100) / 60;
}

// Near enough on any track a module walks in the few minutes it is shown.
const double metresPerDegree = 111195.0;
// A track narrower than this is drawn this wide: a module at rest wanders
// by a few metres, which would otherwise fill the plot.
const double narrowestTrackMetres = 20.0;

} // namespace

PlotView::PlotView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PlotView::setHistories(const ValueHistory *newSent, const ValueHistory *newRaw)
{
    sent = newSent;
    raw = newRaw;
}

void PlotView::setModule(const Module &module)
{
    QStringList units;
    scaleOf.clear();
    const QStringList channelNames = module.channelNames();
    for (int c = 0; c < channelNames.size(); ++c) {
        const QString unit = module.channelUnit(c);
        if (!units.contains(unit))
            units.append(unit);
        scaleOf.append(units.indexOf(unit));
    }
    scales = units.size();
    latitude = channelNames.indexOf("latitude");
    longitude = channelNames.indexOf("longitude");
    update();
}

void PlotView::setChannelNames(const QStringList &newNames)
{
    names = newNames;
    update();
}

void PlotView::setLegendWraps(bool wraps)
{
    legendWraps = wraps;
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

QVector<QRect> PlotView::legendPlaces() const
{
    QVector<QRect> places;
    const QFontMetrics metrics = fontMetrics();
    const int right = width() - 2;
    QPoint at(4, 2);
    for (const QString &name : names) {
        const int advance = metrics.horizontalAdvance(name);
        if (at.x() + advance > right && at.x() > 4) {
            if (!legendWraps)
                break;
            at = QPoint(4, at.y() + metrics.height());
        }
        places.append(QRect(at, QSize(advance, metrics.height())));
        at.rx() += advance + legendGap;
    }
    return places;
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

    const QVector<QRect> legend = showsTrack() ? QVector<QRect>() : legendPlaces();
    const int legendBottom = legend.isEmpty() ? 0 : legend.back().bottom() + 2;
    const QRect area = rect().adjusted(2, 2 + legendBottom, -2, -2);
    if (showsTrack()) {
        QPainter onFrame(&frame);
        paintTrack(onFrame, area);
    } else {
        if (raw != nullptr)
            paintHistory(area, *raw, true);
        if (sent != nullptr)
            paintHistory(area, *sent, false);
    }

    QPainter painter(this);
    painter.drawImage(0, 0, frame);
    for (int c = 0; c < legend.size(); ++c) {
        painter.setPen(channelColor(c));
        painter.drawText(legend[c].left(), legend[c].top() + fontMetrics().ascent(), names[c]);
    }
}

// A pale colour is the channel's mixed into the background, as the values
// as read lie under the values as sent.
void PlotView::paintHistory(const QRect &area, const ValueHistory &history, bool pale)
{
    if (history.size() == 0 || area.width() <= 0 || area.height() <= 0)
        return;
    const double start = now - seconds;
    // Each scale spans what its channels show in the span, with a little
    // room; a channel the module does not name has a scale of its own.
    const int channels = history.channels();
    const auto scaleIndex = [&](int c) { return c < scaleOf.size() ? scaleOf[c] : scales + c; };
    std::vector<std::vector<ValueHistory::Column>> columns;
    std::vector<float> low(static_cast<std::size_t>(scales + channels), INFINITY);
    std::vector<float> high(low.size(), -INFINITY);
    for (int c = 0; c < channels; ++c) {
        columns.push_back(history.columns(c, start, now, area.width()));
        const auto s = static_cast<std::size_t>(scaleIndex(c));
        for (const auto &column : columns.back()) {
            if (!column.empty) {
                low[s] = std::min(low[s], column.low);
                high[s] = std::max(high[s], column.high);
            }
        }
    }

    const QColor background = palette().base().color();
    for (int c = 0; c < channels; ++c) {
        const auto s = static_cast<std::size_t>(scaleIndex(c));
        if (!(low[s] <= high[s]))
            continue;
        float bottom = low[s];
        float top = high[s];
        if (top - bottom < 1e-6f) {
            bottom -= 0.5f;
            top += 0.5f;
        }
        const double scale = (area.height() - 1) / double(top - bottom);
        const auto y = [&](float v) {
            return std::clamp(int(std::lround(area.bottom() - (v - bottom) * scale)), area.top(), area.bottom());
        };
        QColor color = channelColor(c);
        if (pale)
            color = QColor::fromRgbF(background.redF() + (color.redF() - background.redF()) * 0.35,
                                     background.greenF() + (color.greenF() - background.greenF()) * 0.35,
                                     background.blueF() + (color.blueF() - background.blueF()) * 0.35);
        const QRgb pixel = color.rgb();
        // Neighbouring columns share the line's value at their common edge,
        // so their runs meet.
        const auto &own = columns[static_cast<std::size_t>(c)];
        for (int x = 0; x < area.width(); ++x) {
            const auto &column = own[static_cast<std::size_t>(x)];
            if (column.empty)
                continue;
            for (int row = y(column.high), last = y(column.low); row <= last; ++row)
                reinterpret_cast<QRgb *>(frame.scanLine(row))[area.left() + x] = pixel;
        }
    }
}

// In metres east and north of the newest place, scaled alike both ways so
// the track keeps its shape.
void PlotView::paintTrack(QPainter &painter, const QRect &area)
{
    painter.setRenderHint(QPainter::Antialiasing);
    std::vector<std::pair<float, float>> points;
    if (sent != nullptr)
        points = sent->track(longitude, latitude, -INFINITY);
    QString caption = tr("position track");
    if (!points.empty() && area.width() > 0 && area.height() > 0) {
        const double lat0 = degrees(points.back().second);
        const double lon0 = degrees(points.back().first);
        const double east = metresPerDegree * std::cos(lat0 * M_PI / 180);
        QVector<QPointF> metres;
        for (const auto &point : points)
            metres.append({(degrees(point.first) - lon0) * east, (degrees(point.second) - lat0) * metresPerDegree});
        QPointF least = metres.front();
        QPointF most = least;
        for (const QPointF &m : metres) {
            least = {std::min(least.x(), m.x()), std::min(least.y(), m.y())};
            most = {std::max(most.x(), m.x()), std::max(most.y(), m.y())};
        }
        const QRectF bounds(least, most);
        const double across = std::max({bounds.width(), bounds.height() * area.width() / area.height(),
                                        narrowestTrackMetres});
        const double perMetre = (area.width() - 8) / across;
        const QPointF middle = bounds.center();
        const auto place = [&](const QPointF &m) {
            return QPointF(area.center().x() + (m.x() - middle.x()) * perMetre,
                           area.center().y() - (m.y() - middle.y()) * perMetre);
        };
        QPainterPath path(place(metres.front()));
        for (const QPointF &m : metres)
            path.lineTo(place(m));
        painter.setPen(QPen(channelColor(0), 1.5));
        painter.drawPath(path);
        painter.setPen(Qt::NoPen);
        painter.setBrush(channelColor(1));
        painter.drawEllipse(place(metres.back()), 3, 3);
        caption = tr("position track, %1 m across").arg(std::lround(across));
    }
    painter.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
    painter.setFont(font());
    painter.drawText(area.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, caption);
}
