#include "conditioningdialog.h"
#include "fakewindowservices.h"
#include "liveview.h"
#include "mappingplot.h"
#include "zintowindow.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// The window on a real display (Xvfb) with the real bridge playing the
// simulated board for a sound sensor, a button and an accelerometer (the
// selection of examples/sound-button-accelerometer.zinto), with plots shown,
// and the shaping dialog with its live point; the pictures are kept as test
// artefacts. Built beside ZINTOprog, so that it finds the bridge where the
// window looks for it.
class TestWindowScreenshot : public QObject
{
    Q_OBJECT

private slots:
    void simulatedSoundButtonAccelerometer();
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

// What a receiver on port 9876 would see: the OSC addresses of the
// datagrams that have arrived.
class Receiver
{
public:
    Receiver()
    {
        socketFd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(9876);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bound = ::bind(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }
    ~Receiver() { ::close(socketFd); }

    QSet<QString> addresses()
    {
        char datagram[2048];
        ssize_t size;
        while ((size = ::recv(socketFd, datagram, sizeof datagram, MSG_DONTWAIT)) > 0)
            seen.insert(QString::fromLatin1(datagram, int(qstrnlen(datagram, size_t(size)))));
        return seen;
    }

    bool bound = false;

private:
    int socketFd;
    QSet<QString> seen;
};

} // namespace

void TestWindowScreenshot::simulatedSoundButtonAccelerometer()
{
    Receiver receiver;
    QVERIFY(receiver.bound);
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
    QCOMPARE(window.findChild<QLabel *>("errorsStatus")->text(), QString("Send errors: 0"));
    QTRY_COMPARE(receiver.addresses(),
                 QSet<QString>({"/zinto/A0-Sound", "/zinto/D2-Button", "/zinto/I2C-Accelerometer"}));
    for (const char *connector : {"A0", "D2", "I2C1"})
        QVERIFY2(!live(connector).contains("press Program") && live(connector) != "no data", connector);

    for (const char *connector : {"A0", "I2C1"})
        window.findChild<LiveView *>(QString("liveView") + connector)->findChild<QAction *>("plotAction")->trigger();
    // Five seconds of history fill the plots.
    QTest::qWait(5000);

    QVERIFY(QDir().mkpath(ZINTO_ARTEFACT_DIR));
    const QString picture = QString(ZINTO_ARTEFACT_DIR) + "/window-simulated.png";
    QFile::remove(picture);
    QProcess import;
    import.start("import", {"-window", "root", picture});
    QVERIFY(import.waitForFinished(30000));
    QCOMPARE(import.exitCode(), 0);
    QVERIFY(QFileInfo(picture).size() > 10000);
    QVERIFY(window.grab().save(QString(ZINTO_ARTEFACT_DIR) + "/window-live.png"));

    // The shaping dialog as the live view opens it: channel 1 mapped, its
    // live point on the picture.
    bool dialogShown = false;
    fake.answerDialog = [&](QDialog &dialog) {
        dialog.show();
        dialog.findChild<QCheckBox *>("map0")->setChecked(true);
        const MappingPlot *plot = dialog.findChild<MappingPlot *>("mappingPlot0");
        dialogShown = QTest::qWaitForWindowExposed(&dialog) && QTest::qWaitFor([&] { return std::isfinite(plot->mapped()); }, 5000);
        QTest::qWait(300);
        dialogShown = dialogShown && dialog.grab().save(QString(ZINTO_ARTEFACT_DIR) + "/shaping-dialog.png");
        // The MIDI page says what channel 1 would send now.
        dialog.findChild<QTabWidget *>("tabs")->setCurrentIndex(1);
        dialog.findChild<QTableWidget *>("midiTable")->findChild<QComboBox *>()->setCurrentIndex(1);
        const QLabel *now = dialog.findChild<QLabel *>("midiNow0");
        dialogShown = dialogShown && QTest::qWaitFor([&] { return now->text().startsWith("CC 16: "); }, 3000);
        QTest::qWait(300);
        dialogShown = dialogShown && dialog.grab().save(QString(ZINTO_ARTEFACT_DIR) + "/shaping-midi.png");
        return int(QDialog::Rejected);
    };
    window.findChild<LiveView *>("liveViewI2C1")->findChild<QAction *>("shapeAction")->trigger();
    QVERIFY(dialogShown);
    window.close();
}

QTEST_MAIN(TestWindowScreenshot)
#include "tst_window_screenshot.moc"
