#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

class LiveView;
class PlotView;

// A larger plot of one connector, in a window of its own, over the live
// view's histories (ten seconds, as sent and as read), its legend naming
// every channel on as many lines as that takes. It reads them again
// on every frame, since the live view replaces them when the module changes,
// and closes itself when the live view goes.
class PlotWindow : public QWidget
{
    Q_OBJECT

public:
    PlotWindow(LiveView *view, const QString &title, const QStringList &channelNames, QWidget *parent = nullptr);

private:
    void frame();

    QPointer<LiveView> view;
    PlotView *plot;
    QTimer timer;
};
