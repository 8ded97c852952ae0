#pragma once

#include "valuehistory.h"

#include <QImage>
#include <QStringList>
#include <QWidget>

// A scrolling plot of one connector's recent values: every channel as a line
// of its own colour, named in a legend, the newest value at the right edge.
// With the values as read beside the values as sent (a shaped connector),
// the values as read are drawn thin and pale under the ones as sent, each on
// its own scale, so the shaping's effect (smoothing's lag, a clamp) can be
// seen. The plot only draws what the histories hold; the owner appends to
// them and calls update() at its frame rate.
class PlotView : public QWidget
{
    Q_OBJECT

public:
    explicit PlotView(QWidget *parent = nullptr);

    // Histories the owner keeps; raw may be null. They must outlive the view
    // or be replaced before they go.
    void setHistories(const ValueHistory *sent, const ValueHistory *raw);
    void setChannelNames(const QStringList &names);
    void setSeconds(double seconds);
    // The time at the right edge, on the histories' clock.
    void setNow(double now);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static QColor channelColor(int channel);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintHistory(const QRect &area, const ValueHistory &history, bool pale);

    const ValueHistory *sent = nullptr;
    const ValueHistory *raw = nullptr;
    QStringList names;
    double seconds = 5.0;
    double now = 0.0;
    QImage frame;
};
