/*
 * Shows the live view's histories in a separate window by polling: a timer calls frame(), which
 * fetches the histories and the clock afresh and repaints.
 */
#include "plotwindow.h"

#include "liveview.h"
#include "plotview.h"

#include <QVBoxLayout>

PlotWindow::PlotWindow(LiveView *liveView, const QString &title, const QStringList &channelNames, QWidget *parent)
    : QWidget(parent, Qt::Window), view(liveView), plot(new PlotView(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    plot->setSeconds(10.0);
    plot->setModule(liveView->selectedModule());
    plot->setChannelNames(channelNames);
    plot->setLegendWraps(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(plot);
    resize(640, 320);
    connect(&timer, &QTimer::timeout, this, &PlotWindow::frame);
    timer.start(1000 / 30);
    frame();
}

void PlotWindow::frame()
{
    // The QPointer turns null once the live view is destroyed. Closing also deletes this window,
    // through WA_DeleteOnClose.
    if (view.isNull()) {
        close();
        return;
    }
    plot->setHistories(view->sentHistory(), view->rawHistory());
    plot->setNow(view->clockSeconds());
    plot->update();
}
