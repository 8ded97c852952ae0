#include "benchgoal.h"
#include "fakewindowservices.h"
#include "liveview.h"
#include "zintowindow.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>

// The window's processor time while the bridge plays a simulated board on all
// sixteen connectors, with numbers only and with every connector's plot
// shown, at 100 and 1,000 Hz. The bridge is the real one, run through a
// script that adds the simulation (the window itself refuses to simulate an
// I2C module twice); its own time is not counted. Prints figures and their
// goal, checks only that values arrived.
class BenchWindowPlots : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cpu_data();
    void cpu();

private:
    QTemporaryDir scratch;
};

namespace {

const char *const selection[][2] = {
    {"A0", "Sound Sensor"},
    {"A1", "Light Sensor"},
    {"A2", "Rotary Angle Sensor"},
    {"A3", "Sliding Potentiometer"},
    {"D2", "Button"},
    {"D3", "Button"},
    {"D4", "Button"},
    {"D5", "Button"},
    {"D6", "Button"},
    {"D7", "Button"},
    {"D8", "Button"},
    {"I2C1", "3-Axis Digital Accelerometer (1.5g)"},
    {"I2C2", "IMU 9DOF"},
    {"I2C3", "3-Axis Digital Accelerometer (1.5g)"},
    {"I2C4", "IMU 9DOF"},
    {"UART", "GPS"},
};

const int seconds = 30;

// Where the window looks for the bridge.
QString resources()
{
    return QCoreApplication::applicationDirPath() + "/../Resources";
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

void BenchWindowPlots::initTestCase()
{
    QVERIFY(scratch.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, scratch.filePath("settings"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch.filePath("config")));
    QVERIFY(QDir().mkpath(resources()));
}

void BenchWindowPlots::cpu_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<bool>("plots");
    QTest::newRow("100 Hz, numbers") << 100 << false;
    QTest::newRow("100 Hz, plots") << 100 << true;
    QTest::newRow("1000 Hz, numbers") << 1000 << false;
    QTest::newRow("1000 Hz, plots") << 1000 << true;
}

void BenchWindowPlots::cpu()
{
    QFETCH(int, rate);
    QFETCH(bool, plots);
    QString simulate;
    for (const auto &choice : selection)
        simulate += QString(" '%1=%2'").arg(choice[0], choice[1]);
    QFile wrapper(resources() + "/ZintoOSC");
    QVERIFY(wrapper.open(QIODevice::WriteOnly | QIODevice::Truncate));
    wrapper.write(QString("#!/bin/sh\nexec '%1' \"$@\" --simulate%2 --rate %3\n")
                      .arg(ZINTO_BRIDGE, simulate)
                      .arg(rate)
                      .toUtf8());
    wrapper.close();
    QVERIFY(wrapper.setPermissions(wrapper.permissions() | QFileDevice::ExeOwner));

    FakeWindowServices fake;
    ZintoWindow window(nullptr, &fake);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (const auto &choice : selection) {
        window.findChild<QComboBox *>(QString("comboBox") + choice[0])->setCurrentText(choice[1]);
        window.findChild<LiveView *>(QString("liveView") + choice[0])->setPlotShown(plots);
    }
    QLabel *messages = window.findChild<QLabel *>("rateStatus");
    QTRY_VERIFY_WITH_TIMEOUT(messages->text() != "0 messages/s", 20000);
    // Let the histories fill and the layout settle.
    QTest::qWait(3000);
    for (const auto &choice : selection)
        QVERIFY2(!window.findChild<LiveView *>(QString("liveView") + choice[0])->text().contains("no data"), choice[0]);

    const double before = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(seconds * 1000);
    const double used = cpuSeconds() - before;
    const double elapsed = clock.elapsed() / 1000.0;
    qInfo("%d Hz, %s: %.2f s of processor time in %.1f s: %.1f%% of a core (%s)", rate,
          plots ? "plots shown" : "numbers only", used, elapsed, 100 * used / elapsed, qPrintable(messages->text()));
    benchGoal(qPrintable(QString("window at %1 Hz, %2, % of a core").arg(rate).arg(plots ? "plots shown" : "numbers only")),
              100 * used / elapsed, Goal::AtMost, 10, "%");
    window.close();
}

QTEST_MAIN(BenchWindowPlots)
#include "bench_window_plots.moc"
