#include "fakewindowservices.h"
#include "liveview.h"
#include "zintowindow.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// The window on a real display (Xvfb) with the real bridge playing the
// simulated board for the worked example; the picture of the screen is kept
// as a test artefact. Built beside ZINTOprog, so that it finds the bridge
// where the window looks for it.
class TestWindowScreenshot : public QObject
{
    Q_OBJECT

private slots:
    void simulatedWorkedExample();
};

namespace {

QStringList numbers(const QString &text)
{
    QStringList result = text.split(' ', Qt::SkipEmptyParts);
    for (const QString &number : result) {
        bool ok = false;
        number.toDouble(&ok);
        if (!ok)
            return {};
    }
    return result;
}

} // namespace

void TestWindowScreenshot::simulatedWorkedExample()
{
    QTemporaryDir scratch;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, scratch.filePath("settings"));
    FakeWindowServices fake;
    ZintoWindow window(nullptr, &fake);
    QVERIFY(fake.messages.isEmpty());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto box = [&](const char *connector) { return window.findChild<QComboBox *>(QString("comboBox") + connector); };
    auto live = [&](const char *connector) {
        return window.findChild<LiveView *>(QString("liveView") + connector)->text();
    };
    box("A0")->setCurrentText("Sound Sensor");
    box("D2")->setCurrentText("Button");
    box("I2C1")->setCurrentText("3-Axis Digital Accelerometer (1.5g)");
    window.findChild<QAction *>("actionSimulate")->trigger();

    QTRY_COMPARE_WITH_TIMEOUT(window.findChild<QLabel *>("boardStatus")->text(), QString("Simulated board"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(numbers(live("A0")).size(), 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(numbers(live("D2")).size(), 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(numbers(live("I2C1")).size(), 3, 5000);
    // The values move.
    const QString first = live("A0") + live("I2C1");
    QTRY_VERIFY_WITH_TIMEOUT(live("A0") + live("I2C1") != first, 5000);
    QTRY_VERIFY(window.findChild<QLabel *>("rateStatus")->text() != "0 messages/s");
    for (const char *connector : {"A0", "D2", "I2C1"})
        QVERIFY2(!live(connector).contains("press Program") && live(connector) != "no data", connector);

    const QString picture = QString(ZINTO_ARTEFACT_DIR) + "/window-simulated.png";
    QVERIFY(QDir().mkpath(ZINTO_ARTEFACT_DIR));
    QFile::remove(picture);
    QProcess import;
    import.start("import", {"-window", "root", picture});
    QVERIFY(import.waitForFinished(30000));
    QCOMPARE(import.exitCode(), 0);
    QVERIFY(QFileInfo(picture).size() > 10000);
    window.close();
}

QTEST_MAIN(TestWindowScreenshot)
#include "tst_window_screenshot.moc"
