#include "fakewindowservices.h"
#include "zintowindow.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>

// Built into a directory whose path holds a blank, beside the Resources
// directory where the window looks for the bridge.
class TestWindowBridge : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void missingBridge();
    void bridgeStartedAndKilled();

private:
    QString bridgePath;
    QString pidPath;
    QTemporaryDir scratch;
};

void TestWindowBridge::initTestCase()
{
    QVERIFY(QCoreApplication::applicationDirPath().contains(' '));
    bridgePath = QCoreApplication::applicationDirPath() + "/../Resources/ZintoOSC";
    QVERIFY(QDir().mkpath(QFileInfo(bridgePath).path()));
    pidPath = scratch.filePath("bridge.pid");
    qputenv("ZINTO_STUB_BRIDGE_PID", QFile::encodeName(pidPath));
}

void TestWindowBridge::missingBridge()
{
    QFile::remove(bridgePath);
    FakeWindowServices fake;
    ZintoWindow window(nullptr, &fake);
    window.show();
    QCOMPARE(fake.messages, QStringList{"Error. Could not find ZintoOSC executable. Copy ZintoOSC to the Resources "
                                        "directory of the application bundle."});
    QCOMPARE(fake.shownOverVisibleWindow, QList<bool>{false});
    QVERIFY(window.isVisible());
    window.close();
    QCOMPARE(fake.messages.size(), 1);
}

void TestWindowBridge::bridgeStartedAndKilled()
{
    QFile::remove(bridgePath);
    QVERIFY(QFile::copy(ZINTO_STUB_BRIDGE, bridgePath));
    FakeWindowServices fake;
    ZintoWindow window(nullptr, &fake);
    QVERIFY(fake.messages.isEmpty());
    window.show();

    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pidPath) && QFile(pidPath).size() > 0, 10000);
    QFile pidFile(pidPath);
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    const pid_t pid = pidFile.readAll().trimmed().toInt();
    QVERIFY(pid > 0);
    QCOMPARE(::kill(pid, 0), 0);

    QVERIFY(window.close());
    // closeEvent kills the bridge and reaps it: the process is gone.
    QCOMPARE(::kill(pid, 0), -1);
    QCOMPARE(errno, ESRCH);
    QFile::remove(bridgePath);
}

QTEST_MAIN(TestWindowBridge)
#include "tst_window_bridge.moc"
