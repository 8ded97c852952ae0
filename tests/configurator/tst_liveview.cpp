#include "liveview.h"
#include "modules.h"
#include "plotview.h"
#include "plotwindow.h"
#include "statusreader.h"

#include <QImage>
#include <QPointer>
#include <QtTest>

#include <algorithm>
#include <cmath>

// The live view's plot: what it keeps (with the hits the status stream
// reports between two lines), what it draws, and that a larger plot never
// outlives the histories it reads.
class TestLiveView : public QObject
{
    Q_OBJECT

private slots:
    void keepsHistoriesAsSentAndAsRead();
    void plotTakesRoomOnlyWhenShown();
    void plotDrawsEachChannel();
    void hitBetweenStatusLinesReachesThePlot();
    void eachUnitHasItsScale();
    void positionIsDrawnAsATrack();
    void largerPlotNamesEveryChannel();
    void silenceLimitFollowsTheModulesRate_data();
    void silenceLimitFollowsTheModulesRate();
    void largerPlotClosesWithItsView();
};

namespace {

Module accelerometer()
{
    return Modules().moduleForName("3-Axis Digital Accelerometer (1.5g)");
}

// The plot as it would be on screen, and the rows in which a channel's
// colour appears at all.
QImage rendered(PlotView &plot)
{
    QImage image(plot.size(), QImage::Format_RGB32);
    plot.render(&image);
    return image;
}

int rowsWithColor(const QImage &image, QRgb wanted)
{
    int rows = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        rows += std::find(line, line + image.width(), wanted) != line + image.width();
    }
    return rows;
}

} // namespace

void TestLiveView::keepsHistoriesAsSentAndAsRead()
{
    LiveView view;
    view.setModule(accelerometer());
    for (int i = 0; i < 5; ++i)
        view.setValues(QVector<float>{float(i), 0, 1});
    QCOMPARE(view.sentHistory()->size(), 5u);
    QCOMPARE(view.sentHistory()->last(0), 4.0f);
    QVERIFY(view.rawHistory() == nullptr);

    // Shaped: both histories; the values as read kept apart.
    view.setValues(QVector<float>{0.5f, 0.25f, 1}, QVector<float>{512, 256, 1023});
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

// A sound module's hit of two milliseconds lives only in the extremes of
// the line after it; the view keeps them and the plot's column shows it.
void TestLiveView::hitBetweenStatusLinesReachesThePlot()
{
    StatusReader reader;
    LiveView view;
    view.setModule(Modules().moduleForName("Sound Sensor"));
    connect(&reader, &StatusReader::values, &view,
            [&view](const QString &, int, const StatusValues &values, const StatusValues &raw) {
                view.setValues(values, raw);
            });
    reader.feed(R"({"event":"values","sensors":[{"id":1,"values":[500]}]})"
                "\n"
                R"({"event":"values","sensors":[{"id":1,"values":[500],"high":[1023],"low":[2,3]}]})"
                "\n");
    QCOMPARE(view.sentHistory()->size(), 2u);
    QCOMPARE(view.sentHistory()->last(0), 500.0f);
    const double now = view.clockSeconds();
    const auto columns = view.sentHistory()->columns(0, now - 1, now + 1, 2);
    QVERIFY(!columns[0].empty);
    QCOMPARE(columns[0].high, 1023.0f);
    QCOMPARE(columns[0].low, 500.0f); // a low of the wrong size is not taken

    // The raw values' extremes reach a shaped view's other history.
    reader.feed(R"({"event":"values","sensors":[{"id":1,"values":[0.5],"raw":[500],"rawLow":[1]}]})"
                "\n");
    QVERIFY(view.rawHistory() != nullptr);
    const auto raw = view.rawHistory()->columns(0, now - 1, view.clockSeconds() + 1, 1);
    QCOMPARE(raw[0].low, 1.0f);
    QCOMPARE(raw[0].high, 500.0f);
}

// The IMU's acceleration of about 1 g, its rotation of hundreds of degrees
// a second and its field of tens of microtesla: each moves over rows of the
// plot on its own scale, where one scale for all left g and µT flat (a row
// or two).
void TestLiveView::eachUnitHasItsScale()
{
    const Module imu = Modules().moduleForName("IMU 9DOF");
    ValueHistory history(9, 200);
    for (int i = 0; i < 60; ++i) {
        const float wave = std::sin(i / 5.0f);
        const float v[9] = {1 + 0.1f * wave, 0, 0, 500 * wave, 0, 0, 40 + 5 * wave, 0, 0};
        history.append(i / 30.0, v, 9);
    }
    PlotView plot;
    plot.resize(240, 100);
    plot.setModule(imu);
    plot.setHistories(&history, nullptr);
    plot.setNow(2.0);
    const QImage image = rendered(plot);
    for (int c : {0, 3, 6})
        QVERIFY2(rowsWithColor(image, PlotView::channelColor(c).rgb()) > 10,
                 qPrintable(imu.channelName(c) + " lies flat"));
}

// Latitude and longitude as the module writes them (ddmm.mmmm): a circle of
// some 50 m, drawn as a path across and up the plot, not as flat lines.
void TestLiveView::positionIsDrawnAsATrack()
{
    const Module gps = Modules().moduleForName("GPS");
    PlotView plot;
    plot.setModule(gps);
    QVERIFY(plot.showsTrack());
    ValueHistory history(3, 100);
    for (int i = 0; i < 60; ++i) {
        const float v[3] = {float(120000 + i), 4807.038f + 0.015f * std::sin(i / 10.0f),
                            1131.0f + 0.02f * std::cos(i / 10.0f)};
        history.append(i, v, 3);
    }
    plot.resize(200, 120);
    plot.setHistories(&history, nullptr);
    plot.setNow(60);
    const QImage image = rendered(plot);
    QVERIFY(rowsWithColor(image, PlotView::channelColor(0).rgb()) > 40);
    plot.setModule(accelerometer());
    QVERIFY(!plot.showsTrack());
}

// At its default size the larger plot names the IMU's nine channels, each
// whole inside the plot.
void TestLiveView::largerPlotNamesEveryChannel()
{
    LiveView view;
    view.setModule(Modules().moduleForName("IMU 9DOF"));
    PlotWindow window(&view, "I2C1: IMU", view.channelLabels());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const PlotView *plot = window.findChild<PlotView *>();
    const QVector<QRect> places = plot->legendPlaces();
    QCOMPARE(places.size(), 9);
    for (const QRect &place : places)
        QVERIFY(plot->rect().contains(place));
    QVERIFY2(places.back().bottom() < plot->height() / 2, "room left for the lines");
}

// A module that writes once a second (the GPS, whose sentences come 0.95 to
// 1.02 s apart) is not called silent after a second.
void TestLiveView::silenceLimitFollowsTheModulesRate_data()
{
    QTest::addColumn<QString>("module");
    QTest::addColumn<int>("limitMs");
    QTest::newRow("every pass") << "Sound Sensor" << 1000;
    QTest::newRow("an IMU") << "IMU 9DOF" << 1000;
    QTest::newRow("once a second") << "GPS" << 2000;
    QTest::newRow("no module") << "" << 1000;
}

void TestLiveView::silenceLimitFollowsTheModulesRate()
{
    QFETCH(QString, module);
    QFETCH(int, limitMs);
    QCOMPARE(LiveView::silenceLimitMs(Modules().moduleForName(module)), limitMs);
}

void TestLiveView::largerPlotClosesWithItsView()
{
    auto *view = new LiveView;
    view->setModule(accelerometer());
    view->setValues(QVector<float>{1, 2, 3});
    QPointer<PlotWindow> window = new PlotWindow(view, "I2C1: accelerometer", {"x", "y", "z"});
    window->show();
    QTest::qWait(50);
    // The module changes under the window: its histories are replaced.
    view->setModule(Modules().moduleForName("Sound Sensor"));
    view->setValues(QVector<float>{512});
    QTest::qWait(50);
    delete view;
    QTRY_VERIFY(window.isNull());
}

QTEST_MAIN(TestLiveView)
#include "tst_liveview.moc"
