#include "liveview.h"
#include "modules.h"
#include "plotview.h"
#include "plotwindow.h"

#include <QImage>
#include <QPointer>
#include <QtTest>

// The live view's plot: what it keeps, what it draws, and that a larger plot
// never outlives the histories it reads.
class TestLiveView : public QObject
{
    Q_OBJECT

private slots:
    void keepsHistoriesAsSentAndAsRead();
    void plotTakesRoomOnlyWhenShown();
    void plotDrawsEachChannel();
    void largerPlotClosesWithItsView();
};

namespace {

Module accelerometer()
{
    return Modules().moduleForName("3-Axis Digital Accelerometer (1.5g)");
}

} // namespace

void TestLiveView::keepsHistoriesAsSentAndAsRead()
{
    LiveView view;
    view.setModule(accelerometer());
    for (int i = 0; i < 5; ++i)
        view.setValues({float(i), 0, 1});
    QCOMPARE(view.sentHistory()->size(), 5u);
    QCOMPARE(view.sentHistory()->last(0), 4.0f);
    QVERIFY(view.rawHistory() == nullptr);

    // Shaped: both histories; the values as read kept apart.
    view.setValues({0.5f, 0.25f, 1}, {512, 256, 1023});
    QVERIFY(view.rawHistory() != nullptr);
    QCOMPARE(view.rawHistory()->last(1), 256.0f);
    QCOMPARE(view.sentHistory()->last(1), 0.25f);

    // Another module starts afresh.
    view.setModule(Modules().moduleForName("Sound Sensor"));
    QCOMPARE(view.sentHistory()->size(), 0u);
    QCOMPARE(view.sentHistory()->channels(), 1);
}

void TestLiveView::plotTakesRoomOnlyWhenShown()
{
    LiveView view;
    view.setModule(accelerometer());
    const int without = view.sizeHint().height();
    view.setPlotShown(true);
    QVERIFY(view.plotShown());
    QVERIFY(view.sizeHint().height() > without + 40);
    QVERIFY(view.findChild<QAction *>("plotAction")->isChecked());
    view.findChild<QAction *>("plotAction")->setChecked(false);
    QVERIFY(!view.plotShown());
    QCOMPARE(view.sizeHint().height(), without);
}

void TestLiveView::plotDrawsEachChannel()
{
    ValueHistory history(3, 100);
    for (int i = 0; i < 60; ++i) {
        const float v[3] = {float(i % 10), -float(i % 10), 0};
        history.append(i / 30.0, v, 3);
    }
    PlotView plot;
    plot.resize(200, 80);
    plot.setHistories(&history, nullptr);
    plot.setNow(2.0);
    QImage image(plot.size(), QImage::Format_RGB32);
    plot.render(&image);
    for (int c = 0; c < 3; ++c) {
        const QRgb wanted = PlotView::channelColor(c).rgb();
        bool found = false;
        for (int y = 0; y < image.height() && !found; ++y)
            for (int x = 0; x < image.width() && !found; ++x)
                found = image.pixel(x, y) == wanted;
        QVERIFY2(found, qPrintable(QString("channel %1 not drawn").arg(c)));
    }
}

void TestLiveView::largerPlotClosesWithItsView()
{
    auto *view = new LiveView;
    view->setModule(accelerometer());
    view->setValues({1, 2, 3});
    QPointer<PlotWindow> window = new PlotWindow(view, "I2C1: accelerometer", {"x", "y", "z"});
    window->show();
    QTest::qWait(50);
    // The module changes under the window: its histories are replaced.
    view->setModule(Modules().moduleForName("Sound Sensor"));
    view->setValues({512});
    QTest::qWait(50);
    delete view;
    QTRY_VERIFY(window.isNull());
}

QTEST_MAIN(TestLiveView)
#include "tst_liveview.moc"
