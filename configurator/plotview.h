#pragma once

#include "module.h"
#include "valuehistory.h"

#include <QImage>
#include <QRect>
#include <QStringList>
#include <QVector>
#include <QWidget>

// A scrolling plot of one connector's recent values: every channel as a line
// of its own colour, named in a legend, the newest value at the right edge.
// Channels of one unit share a scale and each unit has its own (the IMU's g
// beside its °/s and µT), so that axes of one quantity compare and none lies
// flat beside a larger one. A module that gives a position (latitude and
// longitude) is drawn as its track over all the history holds, north up,
// with the newest place marked. With the values as read beside the values
// as sent (a shaped connector), the values as read are drawn thin and pale
// under the ones as sent, on scales of their own, so the shaping's effect
// (smoothing's lag, a clamp) can be seen. The plot only draws what the
// histories hold; the owner appends to them and calls update() at its frame
// rate.
class PlotView : public QWidget
{
    Q_OBJECT

public:
    explicit PlotView(QWidget *parent = nullptr);

    // Histories the owner keeps; raw may be null. They must outlive the view
    // or be replaced before they go. Drawn at the owner's next update(): the
    // owner sets them with every value and would otherwise draw as often.
    void setHistories(const ValueHistory *sent, const ValueHistory *raw);
    // The module the histories are of: its channels' units and whether it
    // gives a position.
    void setModule(const Module &module);
    void setChannelNames(const QStringList &names);
    // Whether the legend takes the lines it needs to name every channel;
    // otherwise it names as many as fit on one.
    void setLegendWraps(bool wraps);
    void setSeconds(double seconds);
    // The time at the right edge, on the histories' clock.
    void setNow(double now);

    // Where each name of the legend goes (its channel's index in the list),
    // those that have room; the legend takes the rows down to the bottom
    // of the last.
    QVector<QRect> legendPlaces() const;
    bool showsTrack() const { return latitude >= 0 && longitude >= 0; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static QColor channelColor(int channel);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintHistory(const QRect &area, const ValueHistory &history, bool pale);
    void paintTrack(QPainter &painter, const QRect &area);

    const ValueHistory *sent = nullptr;
    const ValueHistory *raw = nullptr;
    QStringList names;
    // Per channel, the index of its scale: channels of one unit share one.
    QVector<int> scaleOf;
    int scales = 0;
    // The channels of a position; -1: none.
    int latitude = -1;
    int longitude = -1;
    bool legendWraps = false;
    double seconds = 5.0;
    double now = 0.0;
    QImage frame;
};
