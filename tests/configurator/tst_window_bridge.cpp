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
    void bridgeEndsWithConfigurator();
    void configuratorDies();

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
    // The child of bridgeEndsWithConfigurator reports to its parent's file.
    if (qEnvironmentVariableIsSet("ZINTO_CONFIGURATOR_DIES")) {
        pidPath = qEnvironmentVariable("ZINTO_STUB_BRIDGE_PID");
        return;
    }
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

namespace {

pid_t waitForStubBridge(const QString &pidPath)
{
    QFile pidFile(pidPath);
    for (int i = 0; i < 1000 && pidFile.size() == 0; ++i)
        QTest::qWait(10);
    if (!pidFile.open(QIODevice::ReadOnly))
        return 0;
    return pidFile.readAll().trimmed().toInt();
}

} // namespace

// The configurator ends without closing its window, as on a crash: the
// bridge must not stay behind.
void TestWindowBridge::bridgeEndsWithConfigurator()
{
#ifndef Q_OS_LINUX
    QSKIP("the kernel ends the bridge with the configurator on Linux only");
#endif
    QFile::remove(bridgePath);
    QFile::remove(pidPath);
    QVERIFY(QFile::copy(ZINTO_STUB_BRIDGE, bridgePath));
    QProcess configurator;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZINTO_CONFIGURATOR_DIES", "1");
    configurator.setProcessEnvironment(env);
    configurator.start(QCoreApplication::applicationFilePath(), {"configuratorDies"});
    QVERIFY(configurator.waitForFinished(30000));
    QCOMPARE(configurator.exitStatus(), QProcess::CrashExit);

    const pid_t pid = waitForStubBridge(pidPath);
    QVERIFY(pid > 0);
    QTRY_VERIFY_WITH_TIMEOUT(::kill(pid, 0) == -1 && errno == ESRCH, 5000);
    QFile::remove(bridgePath);
}

// Run in a child process by bridgeEndsWithConfigurator.
void TestWindowBridge::configuratorDies()
{
    if (!qEnvironmentVariableIsSet("ZINTO_CONFIGURATOR_DIES"))
        QSKIP("runs as the child of bridgeEndsWithConfigurator");
    FakeWindowServices fake;
    ZintoWindow window(nullptr, &fake);
    QVERIFY(waitForStubBridge(pidPath) > 0);
    scratch.remove();
    ::raise(SIGKILL);
}

QTEST_MAIN(TestWindowBridge)
#include "tst_window_bridge.moc"
