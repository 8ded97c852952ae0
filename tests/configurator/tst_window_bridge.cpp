/*
 * Drives the configurator's main window end to end against a bridge process, and checks the
 * bridge's command line, the status bar, the live values, the log and the files the two share. The
 * usual path puts a stub executable where the window looks for the bridge. The stub plays scripted
 * status lines and records its arguments and process id in scratch files, which the tests poll
 * while the event loop runs. Dialogs are answered by a fake services object, so no test waits for
 * a person. The settings and paths redirected in the first slot must be in place before a window
 * exists. The last test runs the real bridge instead.
 */
#include "boardpage.h"
#include "boardtabs.h"
#include "bridgelink.h"
#include "bridgesupervisor.h"
#include "codegen.h"
#include "conditioningdialog.h"
#include "conditionjson.h"
#include "connectorpanel.h"
#include "destinationsdialog.h"
#include "fakewindowservices.h"
#include "liveview.h"
#include "oscquerydialog.h"
#include "setup.h"
#include "setupfiles.h"
#include "windowsettings.h"
#include "zintowindow.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QJsonArray>
#include <QPushButton>
#include <QJsonDocument>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QUdpSocket>
#include <QSettings>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <functional>

// Built into a directory whose path holds a blank, beside the Resources
// directory where the window looks for the bridge.
namespace {

// An unreadable file, invalid JSON and a top level that is no object all come back as an empty
// object. A comparison with an empty object therefore cannot tell a missing file from an empty
// one.
QJsonObject readJson(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot with a twin ending in
// _data runs once for each row of that twin. State carries over between slots: the scratch folder,
// the environment variables and the bridge's place on disk, so a test that puts a bridge there
// also takes it away.
class TestWindowBridge : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void missingBridge();
    void bridgeStartedAndKilled();
    void bridgeEndsWithConfigurator();
    // In a normal run this slot skips itself. It does its work in the second process that
    // bridgeEndsWithConfigurator starts, where it kills its own process.
    void configuratorDies();

    void statusStreamInPieces();
    void statusBar_data();
    void statusBar();
    void restartBackoff_data();
    void restartBackoff();
    void liveValuesAndSilence();
    void addressRateAndMute();
    void mismatchHints();
    void destinationsDialog_data();
    void destinationsDialog();
    void destinationsDialogBundleBoxes();
    void destinationsReachBridgeAndReceivers();
    void oscQueryReachesBridge();
    void simulateBoard();
    void severalBoards();
    void drifts_data();
    void drifts();
    void conditioningReachesBridge();
    void rawBesideConditioned();
    void unwritableSettings();
    void recordingEnds_data();
    void recordingEnds();
    void switchToRecordedSetup_data();
    void switchToRecordedSetup();
    void recordAndPlayWithRealBridge();

private:
    // The stub bridge in place, set to play these status lines.
    void installStub(const QStringList &script);
    // A window whose bridge is that stub.
    void openWindow(const QStringList &script);
    void closeWindow();
    // The widgets are found by object name and the result is used without a null check, so
    // renaming a label in the window crashes the test here instead of failing a comparison. The
    // same holds for the next two helpers, which build names such as liveViewA0 and comboBoxA0.
    QString label(const char *name) { return window->findChild<QLabel *>(name)->text(); }
    QString liveText(const QString &connector) { return window->findChild<LiveView *>("liveView" + connector)->text(); }
    QComboBox *box(const QString &connector) { return window->findChild<QComboBox *>("comboBox" + connector); }
    QString log() { return window->findChild<QTextBrowser *>("textBrowser")->toPlainText(); }
    // The arguments of the bridge's latest start.
    QStringList bridgeArguments();
    int bridgeStarts();
    // Settings > Sample Rate.
    void chooseRate(const QString &entry);
    // The next file dialog's answer: this name in the scratch folder.
    void chooseFile(const QString &name);
    // What the bridge gets besides its destinations: the conditioning file.
    static QStringList config() { return {"--config", WindowSettings::conditioningPath()}; }

    // Both pointers are set by openWindow and deleted by closeWindow. The first tests and the
    // dying child use locals of the same names instead, which hide these members.
    FakeWindowServices *fake = nullptr;
    ZintoWindow *window = nullptr;
    // Log that the stub adds to at each start: a line "start", then one argument per line. It is
    // emptied by installStub, not by closeWindow, so starts go on counting when a test reopens its
    // window.
    QString argumentsPath;

    // Where the window looks for the bridge, relative to the test's own executable. Tests place a
    // copy of the stub or a link to the real bridge here.
    QString bridgePath;
    QString pidPath;
    // Removed with its contents when the test object is destroyed. A process ended by SIGKILL runs
    // no destructors and has to remove it by hand.
    QTemporaryDir scratch;
};

void TestWindowBridge::initTestCase()
{
    // Guards the build set-up: without a blank in the path, the tests would no longer show that
    // the bridge starts from a folder whose name needs quoting.
    QVERIFY(QCoreApplication::applicationDirPath().contains(' '));
    bridgePath = QCoreApplication::applicationDirPath() + "/../Resources/ZintoOSC";
    QVERIFY(QDir().mkpath(QFileInfo(bridgePath).path()));
    // The child of bridgeEndsWithConfigurator reports to its parent's file.
    if (qEnvironmentVariableIsSet("ZINTO_CONFIGURATOR_DIES")) {
        // The parent reads the process id from its own file, so the child must not point the stub
        // at a new one. The remaining variables are inherited from the parent's environment, hence
        // the early return.
        pidPath = qEnvironmentVariable("ZINTO_STUB_BRIDGE_PID");
        return;
    }
    pidPath = scratch.filePath("bridge.pid");
    // Child processes inherit the environment as it is when they start, so this has to be set
    // before the first window launches a stub.
    qputenv("ZINTO_STUB_BRIDGE_PID", QFile::encodeName(pidPath));
    argumentsPath = scratch.filePath("bridge.args");
    qputenv("ZINTO_STUB_BRIDGE_ARGS", QFile::encodeName(argumentsPath));
    // QSettings::setPath has no effect on QSettings objects that exist already. Done here, before
    // any window, it keeps the tests away from the settings of the person running them.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, scratch.filePath("settings"));
    // The conditioning file lies beside the settings.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch.filePath("config")));
}

void TestWindowBridge::missingBridge()
{
    // A bridge left by an interrupted run would make the window start normally and show no
    // message.
    QFile::remove(bridgePath);
    FakeWindowServices fake;
    ZintoWindow window(nullptr, &fake);
    window.show();
    QCOMPARE(fake.messages, QStringList{"Error. Could not find ZintoOSC executable. Copy ZintoOSC to the Resources "
                                        "directory of the application bundle."});
    QCOMPARE(fake.shownOverVisibleWindow, QList<bool>{false});
    QVERIFY(window.isVisible());
    window.close();
    // Closing a window that has no bridge must not complain a second time.
    QCOMPARE(fake.messages.size(), 1);
}

void TestWindowBridge::bridgeStartedAndKilled()
{
    QFile::remove(bridgePath);
    // QFile::copy refuses to overwrite, which is why the old file is removed first. It also
    // carries over the permissions, so the copy can be executed.
    QVERIFY(QFile::copy(ZINTO_STUB_BRIDGE, bridgePath));
    FakeWindowServices fake;
    ZintoWindow window(nullptr, &fake);
    QVERIFY(fake.messages.isEmpty());
    window.show();

    // The size is checked too because a file can exist before its contents are written, and an
    // empty one would read as process 0. No earlier slot starts a stub, so the id found here
    // belongs to this window's bridge.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pidPath) && QFile(pidPath).size() > 0, 10000);
    QFile pidFile(pidPath);
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    const pid_t pid = pidFile.readAll().trimmed().toInt();
    QVERIFY(pid > 0);
    // Signal 0 delivers nothing and merely asks whether the process exists.
    QCOMPARE(::kill(pid, 0), 0);

    QVERIFY(window.close());
    // closeEvent kills the bridge and reaps it: the process is gone.
    QCOMPARE(::kill(pid, 0), -1);
    // A child that was killed but not yet waited for would still answer signal 0 with success. "No
    // such process" therefore proves the reaping as well as the kill.
    QCOMPARE(errno, ESRCH);
    QFile::remove(bridgePath);
}

namespace {

// Waits up to 1000 times 10 ms, that is 10 s, for the stub to write its process id. QTest::qWait
// keeps the event loop running, which a window in the same process needs to get its bridge going.
// A missing file has size 0 and counts as not written yet. The result is 0 when the file cannot be
// opened or holds no number.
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
    // The id of an earlier test's stub would end the wait below at once and name a process that is
    // long gone, so the test would pass without looking at the child's bridge.
    QFile::remove(pidPath);
    QVERIFY(QFile::copy(ZINTO_STUB_BRIDGE, bridgePath));
    QProcess configurator;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // This variable switches the child's behaviour in two places: initTestCase keeps the parent's
    // files, and configuratorDies runs instead of skipping.
    env.insert("ZINTO_CONFIGURATOR_DIES", "1");
    // What the killed child cannot remove (its sketch folder) goes with ours.
    const QString childTemporary = scratch.filePath("child-tmp");
    QVERIFY(QDir().mkpath(childTemporary));
    env.insert("TMPDIR", childTemporary);
    configurator.setProcessEnvironment(env);
    // Starts this same executable again. A slot name as argument makes Qt Test run that slot
    // alone, after initTestCase.
    configurator.start(QCoreApplication::applicationFilePath(), {"configuratorDies"});
    QVERIFY(configurator.waitForFinished(30000));
    // Death by a signal counts as a crash exit. A child whose checks failed would return normally
    // with a failure code and be caught here.
    QCOMPARE(configurator.exitStatus(), QProcess::CrashExit);

    const pid_t pid = waitForStubBridge(pidPath);
    QVERIFY(pid > 0);
    // The bridge's parent is dead, so another process has to adopt and reap it. That happens at
    // its own pace, hence polling for up to 5 s rather than one look.
    QTRY_VERIFY_WITH_TIMEOUT(::kill(pid, 0) == -1 && errno == ESRCH, 5000);
    QFile::remove(bridgePath);
}

// Run in a child process by bridgeEndsWithConfigurator.
void TestWindowBridge::configuratorDies()
{
    if (!qEnvironmentVariableIsSet("ZINTO_CONFIGURATOR_DIES"))
        QSKIP("runs as the child of bridgeEndsWithConfigurator");
    FakeWindowServices fake;
    // The window is not shown, here or in openWindow: constructing it and running the event loop
    // is enough to start the bridge.
    ZintoWindow window(nullptr, &fake);
    QVERIFY(waitForStubBridge(pidPath) > 0);
    // SIGKILL leaves no chance for the destructor of the scratch folder, so it is removed before
    // the signal.
    scratch.remove();
    ::raise(SIGKILL);
}

// Prepares the next bridge start without starting one, so it has to come before the window or
// supervisor is made. Besides status lines a script may hold steps such as "sleep 0.2" and "exit
// 3", which time and end the stub's run.
void TestWindowBridge::installStub(const QStringList &script)
{
    QFile::remove(bridgePath);
    QVERIFY(QFile::copy(ZINTO_STUB_BRIDGE, bridgePath));
    // With the old log gone, bridgeStarts counts from 0 for the coming test and bridgeArguments is
    // empty until the new stub has written.
    QFile::remove(argumentsPath);
    const QString scriptPath = scratch.filePath("status-script");
    QFile file(scriptPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write((script.join('\n') + '\n').toUtf8());
    file.close();
    qputenv("ZINTO_STUB_BRIDGE_SCRIPT", QFile::encodeName(scriptPath));
}

// The order matters: the settings are cleared and the stub is in place before the constructor,
// since a new window reads the one and launches the other. A test that wants its settings to
// survive a second window repeats the last steps itself instead of calling this again.
void TestWindowBridge::openWindow(const QStringList &script)
{
    QSettings("org.zinto", "ZINTOprog").clear();
    installStub(script);
    fake = new FakeWindowServices;
    window = new ZintoWindow(nullptr, fake);
}

// The window goes before the services object it was given a pointer to. The settings and the
// argument log stay, which the tests that reopen a window build on. The stub is removed, so those
// tests have to copy it in again.
void TestWindowBridge::closeWindow()
{
    window->close();
    delete window;
    delete fake;
    window = nullptr;
    qunsetenv("ZINTO_STUB_BRIDGE_SCRIPT");
    QFile::remove(bridgePath);
}

// Reads what follows the last "start" in the log. For "start, --status, start, --status, --midi"
// the last index is 2 and the result is --status, --midi. Empty lines are dropped. A read may come
// between two writes of the stub and see half a list, so callers poll until the expected list
// appears.
QStringList TestWindowBridge::bridgeArguments()
{
    QFile file(argumentsPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    return lines.mid(lines.lastIndexOf("start") + 1);
}

// Counts lines that are exactly "start", over all runs since installStub. Tests take the number
// before a change and compare afterwards to find restarts that should or should not have happened.
int TestWindowBridge::bridgeStarts()
{
    QFile file(argumentsPath);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return QString::fromUtf8(file.readAll()).split('\n').count("start");
}

// The answer stays in the fake until it is replaced, so a test sets it before each action that
// asks for a different file.
void TestWindowBridge::chooseFile(const QString &name)
{
    fake->dialogDirectory = scratch.path();
    fake->dialogChoice = name;
}

// The action is found by its visible text, for example "200 Hz". A text that matches nothing
// triggers nothing, and the mistake then shows up in the caller's later check of the rate.
void TestWindowBridge::chooseRate(const QString &entry)
{
    for (QAction *action : window->findChildren<QAction *>())
        if (action->text() == entry)
            action->trigger();
}

namespace {
// Opening line of the scripts, as a bridge writes it once it runs. Rows that need a board add the
// next constant to it.
const QString started = R"({"event":"started","version":"1.1.0","destinations":["127.0.0.1:9876"],"simulated":false})";
const QString board = R"({"event":"board","path":"/dev/hidraw3"})";
} // namespace

// Lines cut anywhere by the pipe are read whole; what this window does not
// know (other text, unknown events and keys) is passed over.
void TestWindowBridge::statusStreamInPieces()
{
    qRegisterMetaType<QVector<float>>();
    // Mixes plain text, a known event with the unknown key "later", a values line for two sensors,
    // and a last line that breaks off inside the key "path".
    const QByteArray stream = "Sending OSC messages to port 9876 on local host.\n"
                              "{\"event\":\"sensor\",\"id\":12,\"name\":\"I2C-IMU\",\"channels\":9,\"later\":[1]}\n"
                              "{\"event\":\"midi\",\"available\":false}\n"
                              "{\"event\":\"values\",\"sensors\":[{\"id\":1,\"values\":[512.5]},"
                              "{\"id\":12,\"values\":[0.5,-1],\"raw\":[3,4]}]}\n"
                              "{\"event\":\"error\",\"message\":\"cannot open /dev/hidraw3\"}\n"
                              "{\"event\":\"lost\",\"pa";
    // One byte at a time, seven at a time, and the whole stream at once: the signals must be the
    // same however the pipe cuts it. A fresh reader per size keeps half lines from leaking into
    // the next pass, and mid() shortens the last piece by itself.
    for (int piece : {1, 7, int(stream.size())}) {
        StatusReader status;
        QSignalSpy sensors(&status, &StatusReader::sensor);
        QSignalSpy values(&status, &StatusReader::values);
        QSignalSpy errors(&status, &StatusReader::error);
        QSignalSpy lost(&status, &StatusReader::boardLost);
        for (int i = 0; i < stream.size(); i += piece)
            status.feed(stream.mid(i, piece));
        QCOMPARE(sensors.size(), 1);
        // The first argument is the board's name, empty because the line has no "board" key. The
        // unknown key "later" leaves no trace.
        QCOMPARE(sensors[0], QVariantList({QString(), 12, "I2C-IMU", 9}));
        // One values line becomes one signal per sensor, here for ids 1 and 12. The numbers
        // compared are exact in binary floating point, so no tolerance is needed.
        QCOMPARE(values.size(), 2);
        QCOMPARE(values[0][2].value<StatusValues>().latest, QVector<float>{512.5f});
        QCOMPARE(values[1][2].value<StatusValues>().latest, QVector<float>({0.5f, -1.0f}));
        QCOMPARE(errors.size(), 1);
        QCOMPARE(lost.size(), 0); // not whole yet
        // Completes the line that ended in "pa", which proves that the reader kept the first half.
        status.feed("th\":\"/dev/hidraw3\"}\n");
        QCOMPARE(lost.size(), 1);
    }
}

void TestWindowBridge::statusBar_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QString>("bridge");
    QTest::addColumn<QString>("board");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("errors");
    QTest::addColumn<QString>("midi");   // empty: not shown
    QTest::addColumn<QString>("logged"); // the whole log
    QTest::addColumn<QString>("brief");  // the status bar's message
    // Running totals, not rates. The window shows the difference between two lines: 550 - 300 =
    // 250 messages/s. Send errors are shown as the total, 2. A row with a single counts line has
    // nothing to subtract from and stays at 0.
    const QString counts1 = R"({"event":"counts","reports":100,"messages":300,"sendErrors":0,"dropped":0})";
    const QString counts2 = R"({"event":"counts","reports":200,"messages":550,"sendErrors":2,"dropped":0,"new":1})";
    QTest::newRow("found") << QStringList{started, board, counts1, counts2} << "Bridge running"
                           << "Board connected: /dev/hidraw3" << "250 messages/s" << "Send errors: 2" << "" << ""
                           << "";
    QTest::newRow("lost") << QStringList{started, board, R"({"event":"lost","path":"/dev/hidraw3"})"}
                          << "Bridge running" << "No board" << "0 messages/s" << "Send errors: 0" << "" << "" << "";
    QTest::newRow("simulated") << QStringList{started, R"({"event":"board","path":"simulated"})"} << "Bridge running"
                               << "Simulated board" << "0 messages/s" << "Send errors: 0" << "" << "" << "";
    QTest::newRow("waiting for another bridge")
        << QStringList{started, R"({"event":"waiting","board":"/dev/hidraw3","pid":1234})"} << "Bridge running"
        << "Board /dev/hidraw3 in use by another bridge (process 1234)" << "0 messages/s" << "Send errors: 0" << ""
        << "" << "";
    // The exit takes the board and the rate with it, and the reason appears in both the log and
    // the status bar. The wait of 1 s is the first step of the delays that restartBackoff checks.
    QTest::newRow("died") << QStringList{started, board, "sleep 0.2", "exit 3"}
                          << "Bridge not running (next start in 1 s)" << "No board" << "0 messages/s"
                          << "Send errors: 0" << "" << "The bridge exited with code 3."
                          << "The bridge exited with code 3.";
    // Stopped or stuck: the bridge writes its counts every second otherwise.
    QTest::newRow("silent") << QStringList{started, board, counts1} << "Bridge not answering"
                            << "Board connected: /dev/hidraw3" << "0 messages/s" << "Send errors: 0" << "" << ""
                            << "";
    QTest::newRow("MIDI unavailable")
        << QStringList{started, R"({"event":"midi","available":false,"message":"MIDI unavailable: no ALSA sequencer"})",
                       board}
        << "Bridge running" << "Board connected: /dev/hidraw3" << "0 messages/s" << "Send errors: 0"
        << "MIDI unavailable: no ALSA sequencer" << "" << "";
    QTest::newRow("MIDI on") << QStringList{started, R"({"event":"midi","available":true})", board}
                             << "Bridge running" << "Board connected: /dev/hidraw3" << "0 messages/s"
                             << "Send errors: 0" << "MIDI on" << "" << "";
    // Nothing chosen in the boxes, a sound sensor on the board.
    QTest::newRow("board programmed for another selection")
        << QStringList{started, board, R"({"event":"sensor","id":1,"name":"A0-Sound","channels":1})", counts1, counts2}
        << "Bridge running" << "Board connected: /dev/hidraw3" << "250 messages/s" << "Send errors: 2" << ""
        << "The board was programmed for another selection. Press Program to load this one."
        << "Press Program to load this selection";
}

void TestWindowBridge::statusBar()
{
    QFETCH(QStringList, script);
    QFETCH(QString, bridge);
    QFETCH(QString, board);
    QFETCH(QString, rate);
    QFETCH(QString, errors);
    QFETCH(QString, midi);
    QFETCH(QString, logged);
    QFETCH(QString, brief);
    openWindow(script);
    // The board label gets the longest wait because it covers the start of the stub process. The
    // later labels depend on lines or timers that follow soon after.
    QTRY_COMPARE_WITH_TIMEOUT(label("boardStatus"), board, 10000);
    QTRY_COMPARE(label("bridgeStatus"), bridge);
    QTRY_COMPARE(label("rateStatus"), rate);
    // The last error total arrives in the same counts line as the rate awaited above, so no
    // further wait is needed.
    QCOMPARE(label("errorsStatus"), errors);
    // In the MIDI rows the script puts the board line after the MIDI line. Once the board label is
    // right, the MIDI line has been read.
    QCOMPARE(label("midiStatus"), midi);
    QTRY_COMPARE(log(), logged);
    QCOMPARE(window->statusBar()->currentMessage(), brief);
    closeWindow();
}

void TestWindowBridge::restartBackoff_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<int>("unit"); // ms for a second
    // Delays in units, one per failed run. They double from 1 to 16, and 32 is cut to 30. A run of
    // at least 30 units starts the series again: with 10 ms a unit that is 300 ms, which the sleep
    // of 500 ms exceeds, so this row sees 1 each time.
    QTest::addColumn<QList<int>>("delays");
    // Failure messages expected. A series of quick failures is reported once, at its start, while
    // a failure after a healthy run is news again: 1 message for seven failures in the first row,
    // 3 for three in the second.
    QTest::addColumn<int>("reports");
    // A run that lasts the longest delay (30 s) is healthy: with 100 ms for a
    // second, a failing stub has 3 s to end even on a busy machine; with
    // 10 ms, a sleep of 0.5 s is healthy on any.
    QTest::newRow("fails at once") << QStringList{"exit 1"} << 100 << QList<int>{1, 2, 4, 8, 16, 30, 30} << 1;
    QTest::newRow("fails after a healthy run") << QStringList{"sleep 0.5", "exit 1"} << 10 << QList<int>{1, 1, 1}
                                               << 3;
}

// Tests the supervisor alone, without a window. The first row waits 1+2+4+8+16+30+30 = 91 units of
// 100 ms, about 9 s plus the time of the starts, which fits well into the limit of 60 s.
void TestWindowBridge::restartBackoff()
{
    QFETCH(QStringList, script);
    QFETCH(int, unit);
    QFETCH(QList<int>, delays);
    QFETCH(int, reports);
    installStub(script);
    BridgeSupervisor supervisor(bridgePath);
    supervisor.setBackoffUnit(unit);
    QSignalSpy scheduled(&supervisor, &BridgeSupervisor::restartScheduled);
    QSignalSpy failed(&supervisor, &BridgeSupervisor::failed);
    supervisor.start({"--status"});
    QTRY_VERIFY_WITH_TIMEOUT(scheduled.size() >= delays.size(), 60000);
    // Stopped before the signals are evaluated, so that no further run can add to the number of
    // reports compared below.
    supervisor.stop();
    QList<int> seen;
    for (int i = 0; i < delays.size(); ++i)
        seen.append(scheduled[i][0].toInt());
    QCOMPARE(seen, delays);
    QCOMPARE(failed.size(), reports);
    QCOMPARE(failed[0][0].toString(), QString("The bridge exited with code 1."));
    // A failed run comes before each delay, so there are at least as many starts as delays.
    QVERIFY(bridgeStarts() >= delays.size());
    qunsetenv("ZINTO_STUB_BRIDGE_SCRIPT");
    QFile::remove(bridgePath);
}

// The script sends its values once and then falls silent, so the checks follow the clock: values
// first, then the hint for the connector that is not on the board, then "no data" for one that has
// stopped.
void TestWindowBridge::liveValuesAndSilence()
{
    openWindow({started, board, R"({"event":"sensor","id":1,"name":"A0-Sound","channels":1})",
                R"({"event":"sensor","id":12,"name":"I2C-Accelerometer","channels":3})",
                R"({"event":"values","sensors":[{"id":1,"values":[512.0]},{"id":12,"values":[0.1,-0.25,1.0]}]})"});
    box("A0")->setCurrentText("Sound Sensor");
    box("I2C1")->setCurrentText("3-Axis Digital Accelerometer (1.5g)");
    box("A1")->setCurrentText("Light Sensor");
    QTRY_COMPARE_WITH_TIMEOUT(liveText("A0"), QString("512"), 10000);
    // Came in the same status line as the 512 above, so it is there already. Whole numbers are
    // shown without decimals, others with four: 0.1 becomes 0.1000 and 1.0 becomes 1.
    QCOMPARE(liveText("I2C1"), QString("0.1000 -0.2500 1"));
    QCOMPARE(liveText("D2"), QString()); // nothing selected, nothing sent
    // A1 is not on the board: after a second of silence it says so.
    QTRY_COMPARE(liveText("A1"), QString("not on the board: press Program"));
    // A0 is on the board and had a value, so silence reads differently here than for A1. D2 stays
    // empty throughout, as it is neither selected nor sending.
    QTRY_COMPARE_WITH_TIMEOUT(liveText("A0"), QString("no data"), 3000);
    QCOMPARE(liveText("D2"), QString());
    closeWindow();
}

// What a patch needs from a connector: its address (tooltip, clipboard with
// a word in the status bar), its messages a second, and a mute kept in the
// set-up's conditioning that the bridge reads.
void TestWindowBridge::addressRateAndMute()
{
    // The list under "sensors" is ordered by sensor id, starting with id 1. The 97 stands at index
    // 11 and so belongs to id 12, the accelerometer.
    openWindow({started, board, R"({"event":"sensor","id":12,"name":"I2C-Accelerometer","channels":3})",
                R"({"event":"counts","reports":9,"messages":9,"sendErrors":0,)"
                R"("sensors":[0,0,0,0,0,0,0,0,0,0,0,97,0,0,0,0]})"});
    box("I2C1")->setCurrentText("3-Axis Digital Accelerometer (1.5g)");
    LiveView *view = window->findChild<LiveView *>("liveViewI2C1");
    // Three lines: the address, the channels with their units, and the rate. The rate comes last
    // in the script, so the full text also shows that the whole script was read.
    QTRY_COMPARE_WITH_TIMEOUT(view->toolTip(), QString("/zinto/I2C-Accelerometer\nx (g), y (g), z (g)\n97 messages/s"), 10000);
    view->findChild<QAction *>("copyAddressAction")->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QString("/zinto/I2C-Accelerometer"));
    QCOMPARE(window->statusBar()->currentMessage(), QString("OSC address copied: /zinto/I2C-Accelerometer"));

    view->findChild<QAction *>("muteAction")->trigger();
    // The entry is kept under the connector, with the module it was made for and without the
    // prefix that the OSC name carries: "Accelerometer", not "I2C-Accelerometer".
    QTRY_COMPARE(readJson(WindowSettings::conditioningPath()).value("connectors").toObject().value("I2C1").toObject(),
                 QJsonObject({{"module", "Accelerometer"}, {"mute", true}}));
    QCOMPARE(liveText("I2C1"), QString("muted"));
    QVERIFY(window->windowTitle().startsWith('*'));
    // The bridge reads it as it is written.
    ConditioningConfig config;
    std::string error;
    QVERIFY2(readConditioning(QJsonDocument(readJson(WindowSettings::conditioningPath())).toJson().toStdString(), config,
                              error),
             error.c_str());
    // The file is keyed by connector while the bridge asks by sensor id: I2C1 in the file has to
    // be found as id 12.
    QVERIFY(config.find(12, "Accelerometer")->mute);
    view->findChild<QAction *>("muteAction")->trigger();
    // Taking the mute back removes the connector's whole entry instead of storing false. The empty
    // "connectors" object remains.
    QTRY_COMPARE(readJson(WindowSettings::conditioningPath()), QJsonObject({{"connectors", QJsonObject()}}));
    closeWindow();
}

// Covers the ways selection and board can differ: another module on A0, a module on D2 that is not
// selected, a selected I2C2 that the board does not send. A1 is empty on both sides and gets no
// hint.
void TestWindowBridge::mismatchHints()
{
    openWindow({started, board, R"({"event":"sensor","id":1,"name":"A0-Sound","channels":1})",
                R"({"event":"sensor","id":5,"name":"D2-Button","channels":1})"});
    const QString suggestion = "The board was programmed for another selection. Press Program to load this one.";
    box("A0")->setCurrentText("Light Sensor");
    box("I2C2")->setCurrentText("IMU 9DOF");
    QTRY_COMPARE_WITH_TIMEOUT(liveText("A0"), QString("board sends A0-Sound: press Program"), 10000);
    QCOMPARE(liveText("D2"), QString("board sends D2-Button: press Program"));
    QCOMPARE(liveText("I2C2"), QString("not on the board: press Program"));
    QCOMPARE(liveText("A1"), QString());
    QCOMPARE(window->statusBar()->currentMessage(), QString("Press Program to load this selection"));
    // Three connectors disagree, yet the suggestion is logged once.
    QCOMPARE(log().count(suggestion), 1);

    // Bringing the boxes in line with the board withdraws the hints and the status bar message
    // without a new line from the bridge.
    box("A0")->setCurrentText("Sound Sensor");
    box("D2")->setCurrentText("Button");
    box("I2C2")->setCurrentIndex(0);
    for (const char *connector : {"A0", "D2", "I2C2"})
        QVERIFY2(!liveText(connector).contains("press Program"), qPrintable(connector));
    QCOMPARE(window->statusBar()->currentMessage(), QString());
    closeWindow();
}

void TestWindowBridge::destinationsDialog_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("destinations"); // empty: refused
    QTest::newRow("default") << "127.0.0.1:9876" << QStringList{"127.0.0.1:9876"};
    // Blanks around an entry are trimmed and empty lines skipped, and the order of the rest is
    // kept. IPv6 addresses need brackets, since they contain colons themselves.
    QTest::newRow("several, blank lines and blanks")
        << "  127.0.0.1:9000\n\n[::1]:9001 \nstudio.local:7000"
        << QStringList{"127.0.0.1:9000", "[::1]:9001", "studio.local:7000"};
    QTest::newRow("no port") << "127.0.0.1" << QStringList{};
    // The first line is valid, but one bad line refuses the whole text instead of being dropped.
    QTest::newRow("port out of range") << "127.0.0.1:9000\nlocalhost:70000" << QStringList{};
    QTest::newRow("nothing") << " \n" << QStringList{};
    // Every message would arrive twice.
    QTest::newRow("twice") << "127.0.0.1:9000\n 127.0.0.1:9000 " << QStringList{};
}

void TestWindowBridge::destinationsDialog()
{
    QFETCH(QString, text);
    QFETCH(QStringList, destinations);
    DestinationsDialog dialog(Setup().destinations, {});
    dialog.setText(text);
    QCOMPARE(dialog.acceptable(), !destinations.isEmpty());
    // An error text is present exactly when the text is refused, so the person can see why the
    // dialog does not accept it.
    QCOMPARE(dialog.error().isEmpty(), dialog.acceptable());
    if (dialog.acceptable())
        QCOMPARE(dialog.destinations(), destinations);
}

// A bundles box per destination: its mark follows the destination while
// other lines are edited, and goes with it when it is taken out.
void TestWindowBridge::destinationsDialogBundleBoxes()
{
    DestinationsDialog dialog({"127.0.0.1:9000", "[::1]:57120"}, {"[::1]:57120"});
    auto *boxes = dialog.findChild<QListWidget *>("bundlesList");
    QVERIFY(boxes);
    // Renders the list as text, such as "[x] [::1]:57120", so that one comparison checks order,
    // names and marks together.
    const auto marks = [boxes] {
        QStringList shown;
        for (int i = 0; i < boxes->count(); ++i)
            shown << (boxes->item(i)->checkState() == Qt::Checked ? "[x] " : "[ ] ") + boxes->item(i)->text();
        return shown;
    };
    QCOMPARE(marks(), QStringList({"[ ] 127.0.0.1:9000", "[x] [::1]:57120"}));
    QCOMPARE(dialog.bundleDestinations(), QStringList{"[::1]:57120"});

    boxes->item(0)->setCheckState(Qt::Checked);
    // Adds a line at the top and swaps the other two. Marks tied to the row instead of the
    // destination would now sit on the wrong entries.
    dialog.setText("studio.local:7400\n[::1]:57120\n127.0.0.1:9000");
    QCOMPARE(marks(), QStringList({"[ ] studio.local:7400", "[x] [::1]:57120", "[x] 127.0.0.1:9000"}));
    QCOMPARE(dialog.bundleDestinations(), QStringList({"[::1]:57120", "127.0.0.1:9000"}));

    // Unchecked and then taken out, so the dialog has to remember the cleared mark too. Otherwise
    // the mark it was opened with could return with the line.
    boxes->item(1)->setCheckState(Qt::Unchecked);
    dialog.setText("studio.local:7400\n127.0.0.1:9000");
    QCOMPARE(dialog.bundleDestinations(), QStringList{"127.0.0.1:9000"});
    // Back in, as it was left: unchecked.
    dialog.setText("studio.local:7400\n127.0.0.1:9000\n[::1]:57120");
    QCOMPARE(dialog.bundleDestinations(), QStringList{"127.0.0.1:9000"});
}

void TestWindowBridge::destinationsReachBridgeAndReceivers()
{
    openWindow({started});
    QTRY_COMPARE_WITH_TIMEOUT(bridgeArguments(), QStringList({"--status", "--to", "127.0.0.1:9876"}) + config(), 10000);
    box("A0")->setCurrentText("Sound Sensor");

    // The fake calls this in place of showing the dialog and takes the returned code as its
    // result. The cast is unchecked: the action triggered next has to be one that opens a
    // DestinationsDialog.
    fake->answerDialog = [](QDialog &dialog) {
        auto &destinations = static_cast<DestinationsDialog &>(dialog);
        destinations.setText("127.0.0.1:9000\n[::1]:9001");
        destinations.setBundleDestinations({"[::1]:9001"});
        return int(QDialog::Accepted);
    };
    window->findChild<QAction *>("actionOscOutput")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(bridgeArguments(),
                              QStringList({"--status", "--to", "127.0.0.1:9000", "--bundle-to", "[::1]:9001"}) + config(),
                              10000);
    QCOMPARE(window->currentSetup().bundleDestinations, QStringList{"[::1]:9001"});
    // The settings are read back through a separate object, so the choice has to be stored by now
    // and not first when the window closes.
    QCOMPARE(QSettings("org.zinto", "ZINTOprog").value("OSC Destinations").toStringList(),
             QStringList({"127.0.0.1:9000", "[::1]:9001"}));
    window->findChild<QAction *>("actionSupercollider")->trigger();
    // The receiver code for SuperCollider has to listen where the bridge now sends. With two
    // destinations it takes the port of the first, 9000.
    QVERIFY(QApplication::clipboard()->text().contains("9000"));
    QVERIFY(!QApplication::clipboard()->text().contains("9876"));

    // A cancelled dialog changes nothing and restarts nothing.
    const int starts = bridgeStarts();
    fake->answerDialog = nullptr;
    window->findChild<QAction *>("actionOscOutput")->trigger();
    // A restart would come with some delay, so the count is compared after 200 ms rather than at
    // once.
    QTest::qWait(200);
    QCOMPARE(bridgeStarts(), starts);

    // The choice outlives the window, bundles marks included.
    closeWindow();
    // Not openWindow, which would clear the settings this part is about. The stub has to be copied
    // again because closeWindow removed it.
    fake = new FakeWindowServices;
    QVERIFY(QFile::copy(ZINTO_STUB_BRIDGE, bridgePath));
    window = new ZintoWindow(nullptr, fake);
    QTRY_COMPARE_WITH_TIMEOUT(bridgeArguments(),
                              QStringList({"--status", "--to", "127.0.0.1:9000", "--bundle-to", "[::1]:9001"}) + config(),
                              10000);
    QCOMPARE(window->setupCodegen().receiverPort(), 9000);
    closeWindow();
}

// Settings > Describe sensors on the network: the bridge serves OSCQuery on
// the chosen port, open to the network when chosen, at the next start too.
void TestWindowBridge::oscQueryReachesBridge()
{
    const QStringList plain = QStringList({"--status", "--to", "127.0.0.1:9876"}) + config();
    const QStringList described = plain + QStringList{"--oscquery", "9878", "--oscquery-listen", "0.0.0.0"};
    const auto choose = [this](bool on) {
        // Takes "on" by value, because this function is kept in the fake and called after choose
        // has set it up. A reference to the parameter would be tied to a single call.
        fake->answerDialog = [on](QDialog &dialog) {
            BridgeCommand::OscQuery chosen;
            chosen.on = on;
            chosen.port = 9878;
            chosen.beyondThisComputer = true;
            static_cast<OscQueryDialog &>(dialog).setOscQuery(chosen);
            return int(QDialog::Accepted);
        };
        window->findChild<QAction *>("actionOscQuery")->trigger();
    };
    openWindow({started});
    QTRY_COMPARE_WITH_TIMEOUT(bridgeArguments(), plain, 10000);
    choose(true);
    QTRY_COMPARE_WITH_TIMEOUT(bridgeArguments(), described, 10000);
    QVERIFY(log().contains(":9878/"));

    closeWindow();
    // Made by hand so that the stored OSCQuery choice is still there for the second window.
    fake = new FakeWindowServices;
    QVERIFY(QFile::copy(ZINTO_STUB_BRIDGE, bridgePath));
    window = new ZintoWindow(nullptr, fake);
    QTRY_COMPARE_WITH_TIMEOUT(bridgeArguments(), described, 10000);
    choose(false);
    QTRY_COMPARE_WITH_TIMEOUT(bridgeArguments(), plain, 10000);
    closeWindow();
}

void TestWindowBridge::simulateBoard()
{
    openWindow({started});
    QAction *simulate = window->findChild<QAction *>("actionSimulate");
    // Nothing to simulate yet: refused, and the bridge keeps the board.
    simulate->trigger();
    QVERIFY(!simulate->isChecked());
    QVERIFY(log().contains("Choose the modules in the connector boxes first"));

    box("A0")->setCurrentText("Sound Sensor");
    box("D2")->setCurrentText("Button");
    box("I2C1")->setCurrentText("3-Axis Digital Accelerometer (1.5g)");
    chooseRate("200 Hz");
    simulate->trigger();
    QVERIFY(simulate->isChecked());
    // The modules follow in the order of the connectors, whatever order the boxes were set in, and
    // the rate comes last. The list is compared as a whole, so a changed order counts as a
    // failure.
    const QStringList simulated = QStringList{"--status", "--to", "127.0.0.1:9876"} + config() + QStringList{"--simulate", "A0=Sound Sensor",
                                "--simulate", "D2=Button", "--simulate", "I2C1=3-Axis Digital Accelerometer (1.5g)",
                                "--rate", "200"};
    QTRY_COMPARE_WITH_TIMEOUT(bridgeArguments(), simulated, 10000);

    // A changed selection is simulated at once.
    box("D2")->setCurrentIndex(0);
    // A0 and I2C1 remain of the three.
    QTRY_COMPARE_WITH_TIMEOUT(bridgeArguments().count("--simulate"), 2, 10000);
    // One that Program would refuse is not.
    box("I2C2")->setCurrentText("3-Axis Digital Accelerometer (1.5g)");
    // The same module twice on I2C cannot be programmed. The simulation then ends and the bridge
    // goes back to the real board, instead of going on with the old selection.
    QTRY_VERIFY_WITH_TIMEOUT(!simulate->isChecked(), 10000);
    QVERIFY(log().contains("Duplicate I2C modules"));
    QTRY_COMPARE_WITH_TIMEOUT(bridgeArguments(), QStringList({"--status", "--to", "127.0.0.1:9876"}) + config(), 10000);
    box("I2C2")->setCurrentIndex(0);
    // Once refused, the simulation does not come back by itself when the duplicate is gone, so it
    // is switched on again.
    simulate->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(bridgeArguments().count("--simulate"), 2, 10000);

    simulate->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(bridgeArguments(), QStringList({"--status", "--to", "127.0.0.1:9876"}) + config(), 10000);
    closeWindow();
}

// Two boards from the Board tabs menu, each with its tab, its live values
// and its hints from the status stream by its name; both simulated; then
// renamed and removed down to one unnamed board again.
void TestWindowBridge::severalBoards()
{
    // Each board is first announced by its path and then named. The values line ends with an item
    // that carries no board name, to show that the window does not hand it to either tab.
    openWindow({started, board, R"({"event":"board","path":"/dev/hidraw3","name":"left","change":"named"})",
                R"({"event":"board","path":"/dev/hidraw4"})",
                R"({"event":"board","path":"/dev/hidraw4","name":"right","change":"named"})",
                R"({"event":"sensor","id":1,"name":"A0-Sound","channels":1,"board":"left"})",
                R"({"event":"sensor","id":5,"name":"D2-Button","channels":1,"board":"right"})",
                R"({"event":"values","sensors":[{"id":1,"values":[512.0],"board":"left"},)"
                R"({"id":5,"values":[1.0],"board":"right"},{"id":1,"values":[99.0]}]})",
                R"({"event":"counts","reports":9,"messages":9,"sendErrors":0,"sensors":[40,0,0,0,7,0,0,0,0,0,0,0,0,0,0,0],)"
                R"("boards":[{"path":"/dev/hidraw3","name":"left","reports":5,"messages":40,)"
                R"("sensors":[40,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]},{"path":"/dev/hidraw4","name":"right","reports":4,)"
                R"("messages":7,"sensors":[0,0,0,0,7,0,0,0,0,0,0,0,0,0,0,0]}]})"});
    // Names typed into each name dialog in turn; none left: cancelled.
    QStringList typed;
    QStringList asked;
    // Serves every name dialog of this test from "typed" and notes the prompt each one showed. It
    // refers to locals of this function and stays in the fake until closeWindow, so the two lists
    // have to live as long.
    fake->answerDialog = [&](QDialog &dialog) {
        auto *input = qobject_cast<QInputDialog *>(&dialog);
        asked << (input ? input->labelText() : QString());
        if (!input || typed.isEmpty())
            return int(QDialog::Rejected);
        input->setTextValue(typed.takeFirst());
        return int(QDialog::Accepted);
    };
    auto *tabBar = window->findChild<QTabBar *>("boardTabs");
    QVERIFY(!tabBar->isVisibleTo(window));
    // "left" names the board that exists already. For the new board "bad name" is refused for its
    // blank, "left" because it is taken, and "right" is accepted: four dialogs for one click.
    typed = QStringList{"left", "bad name", "left", "right"};
    window->findChild<QAction *>("actionAddBoard")->trigger();
    QCOMPARE(window->currentSetup().boardCount(), 2);
    QCOMPARE(window->currentSetup().boardName(0), QString("left"));
    QCOMPARE(window->currentSetup().boardName(1), QString("right"));
    // Each refused name was asked again, saying why.
    QCOMPARE(asked.size(), 4);
    QVERIFY2(asked[2].contains("Refused: \"bad name\" is no board name"), qPrintable(asked[2]));
    QVERIFY2(asked[3].contains("Refused: another board is named \"left\""), qPrintable(asked[3]));
    QCOMPARE(tabBar->count(), 2);
    QCOMPARE(tabBar->tabText(1), QString("right"));
    QCOMPARE(tabBar->currentIndex(), 1);
    QVERIFY(tabBar->isVisibleTo(window));
    QVERIFY(window->windowTitle().startsWith('*'));

    ConnectorPanel *left = window->boards()->page(0)->panel();
    ConnectorPanel *right = window->boards()->page(1)->panel();
    left->box(0)->setCurrentText("Sound Sensor");
    // Boxes and views are counted from 0, sensor ids from 1: index 4 is D2 with id 5, and index 1
    // is A1 with id 2.
    right->box(4)->setCurrentText("Button");
    right->box(1)->setCurrentText("Light Sensor");
    QCOMPARE(window->currentSetup().moduleAt(1, 4), QString("Button"));
    // The same connector on the other board is untouched by the Button chosen for the right one.
    QCOMPARE(window->currentSetup().moduleAt(0, 4), Setup::noDevice);
    QTRY_COMPARE_WITH_TIMEOUT(left->view(0)->text(), QString("512"), 10000);
    QCOMPARE(right->view(4)->text(), QString("1"));
    // The unnamed board's values belong to no tab of two named boards.
    QCOMPARE(right->view(0)->text(), QString());
    QCOMPARE(right->view(1)->text(), QString("not on the board: press Program"));
    QCOMPARE(left->view(4)->text(), QString());
    // With named boards the address has the name between the prefix and the sensor.
    QCOMPARE(left->view(0)->toolTip().section('\n', 0, 0), QString("/zinto/left/A0-Sound"));
    // Each tab's rates are its own board's.
    QCOMPARE(left->view(0)->toolTip().section('\n', -1), QString("40 messages/s"));
    QCOMPARE(right->view(4)->toolTip().section('\n', -1), QString("7 messages/s"));

    QAction *simulate = window->findChild<QAction *>("actionSimulate");
    simulate->trigger();
    QVERIFY(simulate->isChecked());
    // Starts at the first --simulate, since the arguments before it are covered by other tests.
    // Each module carries its board's name, and the boards come in tab order, their connectors in
    // connector order.
    QTRY_COMPARE_WITH_TIMEOUT(bridgeArguments().mid(bridgeArguments().indexOf("--simulate")),
                              QStringList({"--simulate", "left/A0=Sound Sensor", "--simulate", "right/A1=Light Sensor",
                                           "--simulate", "right/D2=Button", "--rate", "100"}),
                              10000);
    simulate->trigger();

    // The name of the other board is refused here too, so the dialog comes twice and "back" is
    // taken.
    typed = QStringList{"left", "back"};
    window->findChild<QAction *>("actionRenameBoard")->trigger();
    QCOMPARE(window->currentSetup().boardName(1), QString("back"));
    QCOMPARE(tabBar->tabText(1), QString("back"));
    QCOMPARE(right->view(4)->toolTip().section('\n', 0, 0), QString("/zinto/back/D2-Button"));
    // Muting a named board's connector is kept under that board, not for
    // the unnamed board's D2.
    window->boards()->muteConnector(1, 4, true);
    const QJsonObject shaped = window->currentSetup().conditioning.value("connectors").toObject();
    QCOMPARE(shaped.keys(), QStringList{"back/D2"});
    QVERIFY(shaped.value("back/D2").toObject().value("mute").toBool());

    // The first board goes; the second takes its place, with its modules.
    tabBar->setCurrentIndex(0);
    // Answers to two confirmations in turn: the first click is cancelled and must leave both
    // boards, the second removes one.
    fake->answers = {QMessageBox::Cancel, QMessageBox::Ok};
    window->findChild<QAction *>("actionRemoveBoard")->trigger();
    QCOMPARE(window->currentSetup().boardCount(), 2);
    window->findChild<QAction *>("actionRemoveBoard")->trigger();
    QCOMPARE(window->currentSetup().boardCount(), 1);
    QCOMPARE(tabBar->count(), 1);
    // The very same panel object has moved to the first place, so the pointer taken earlier stays
    // valid.
    QCOMPARE(window->boards()->page(0)->panel(), right);
    QCOMPARE(window->currentSetup().module("D2"), QString("Button"));
    QVERIFY(tabBar->isVisibleTo(window)); // named still
    QVERIFY(!window->findChild<QAction *>("actionRemoveBoard")->isEnabled());
    // An empty name is accepted for a single board and makes it unnamed again, which also hides
    // the tab bar.
    typed = QStringList{""};
    window->findChild<QAction *>("actionRenameBoard")->trigger();
    QCOMPARE(window->currentSetup().boardName(0), QString());
    QVERIFY(!tabBar->isVisibleTo(window));
    QCOMPARE(window->boards()->page(0)->view(4), right->view(4));
    closeWindow();
}

void TestWindowBridge::drifts_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("expected"); // after --status, the destination and --config
    QTest::addColumn<QString>("title");
    QTest::newRow("OSC output") << "osc" << QStringList{"--to", "127.0.0.1:9000"} << "*ZINTOprog";
    // A rate reaches the bridge together with --simulate. Programmed boards bring their own, which
    // is why the expected line for a changed set-up without simulation has none.
    QTest::newRow("sample rate while simulating")
        << "rate" << QStringList{"--simulate", "A0=Sound Sensor", "--rate", "200"} << "*ZINTOprog";
    // Nothing left to play: the bridge looks for the board, with no --rate.
    QTest::newRow("New while simulating") << "new" << QStringList() << "ZINTOprog";
    QTest::newRow("MIDI assigned in the shaping dialog") << "shape" << QStringList{"--midi"} << "*ZINTOprog";
    QTest::newRow("set-up opened while simulating")
        << "open" << QStringList{"--simulate", "A0=Sound Sensor", "--simulate", "D2=Button", "--rate", "200"}
        << "drift.zinto - ZINTOprog";
    // RECORDING and PLAYED stand for the files chosen, SETUP for the set-up
    // written for the recording's header.
    QTest::newRow("recording the simulated board")
        << "record"
        << QStringList{"--simulate", "A0=Sound Sensor", "--rate", "100", "--record", "RECORDING", "--setup", "SETUP"}
        << "*ZINTOprog";
    // The bridge started again would replace the recording: it ends first.
    QTest::newRow("box changed while recording")
        << "box while recording" << QStringList{"--simulate", "A0=Light Sensor", "--rate", "100"} << "*ZINTOprog";
    QTest::newRow("played while simulating") << "play" << QStringList{"--replay", "PLAYED", "--loop"} << "*ZINTOprog";
    QTest::newRow("loop off while playing") << "loop off" << QStringList{"--replay", "PLAYED"} << "*ZINTOprog";
}

// Each change reaches the bridge's command line and the title alike.
void TestWindowBridge::drifts()
{
    QFETCH(QString, action);
    QFETCH(QStringList, expected);
    QFETCH(QString, title);
    openWindow({started});
    const QStringList base = QStringList{"--status", "--to", "127.0.0.1:9876"} + config();
    QTRY_COMPARE_WITH_TIMEOUT(bridgeArguments(), base, 10000);
    box("A0")->setCurrentText("Sound Sensor");
    // The remaining actions begin from a running simulation. The two left out are tested with the
    // bridge listening to the board, so a stray --simulate would show.
    if (action != "osc" && action != "shape") {
        window->findChild<QAction *>("actionSimulate")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(bridgeArguments().contains("--simulate"), 10000);
    }
    const QString recording = scratch.filePath("take.zrec");
    const QString played = scratch.filePath("played.zrec");
    // Gives the play dialog a file that exists. Its contents do not matter to a stub.
    QFile(played).open(QIODevice::WriteOnly);
    if (action == "box while recording") {
        chooseFile("take.zrec");
        window->findChild<QAction *>("actionRecord")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(bridgeArguments().contains("--record"), 10000);
    } else if (action == "loop off") {
        chooseFile("played.zrec");
        window->findChild<QAction *>("actionPlay")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(bridgeArguments().contains("--replay"), 10000);
    }
    // Taken after the preparation above, whose own restarts must not be counted.
    const int starts = bridgeStarts();

    if (action == "osc") {
        fake->answerDialog = [](QDialog &dialog) {
            static_cast<DestinationsDialog &>(dialog).setText("127.0.0.1:9000");
            return int(QDialog::Accepted);
        };
        window->findChild<QAction *>("actionOscOutput")->trigger();
    } else if (action == "rate") {
        chooseRate("200 Hz");
    } else if (action == "new") {
        window->findChild<QAction *>("actionNew")->trigger();
    } else if (action == "shape") {
        fake->answerDialog = [](QDialog &dialog) {
            auto &conditioning = static_cast<ConditioningDialog &>(dialog);
            ConditioningModel model = conditioning.model();
            // A0 has one channel, at index 0. One channel with a MIDI assignment is enough for the
            // bridge to be started with --midi.
            model.channels[0].midi = ChannelShape::Midi::Controller14;
            model.channels[0].midiNumber = 7;
            conditioning.setModel(model);
            return int(QDialog::Accepted);
        };
        window->findChild<LiveView *>("liveViewA0")->findChild<QAction *>("shapeAction")->trigger();
    } else if (action == "open") {
        Setup setup;
        setup.setModule("A0", "Sound Sensor");
        setup.setModule("D2", "Button");
        setup.sampleRate = 200;
        const QString path = scratch.filePath("drift.zinto");
        // Saved and opened through the file on purpose: modules and rate arrive together, which is
        // the case where a window could restart the bridge several times.
        QVERIFY(setup.save(path, nullptr));
        QVERIFY(window->setupFiles()->open(path));
    } else if (action == "record") {
        chooseFile("take"); // the suffix comes with the dialog
        window->findChild<QAction *>("actionRecord")->trigger();
    } else if (action == "box while recording") {
        box("A0")->setCurrentText("Light Sensor");
    } else if (action == "play") {
        chooseFile("played.zrec");
        window->findChild<QAction *>("actionPlay")->trigger();
        QVERIFY(!window->findChild<QAction *>("actionSimulate")->isChecked());
    } else if (action == "loop off") {
        window->findChild<QAction *>("actionLoop")->trigger();
    }

    // Lies in the window's own temporary folder, so its path is known only once the window exists.
    // That is why the rows use placeholders.
    const QString setupFile = window->setupCodegen().getTemporaryDir()->filePath("recording.zinto");
    // The patterns are anchored, so a placeholder is replaced only where it is the whole argument.
    expected.replaceInStrings(QRegularExpression("^RECORDING$"), recording);
    expected.replaceInStrings(QRegularExpression("^PLAYED$"), played);
    expected.replaceInStrings(QRegularExpression("^SETUP$"), setupFile);
    // The OSC row replaces the destination, which stands in the middle of the base line, so its
    // list is put together anew. The other rows add to the end.
    const QStringList arguments = action == "osc" ? QStringList{"--status"} + expected + config() : base + expected;
    QTRY_COMPARE_WITH_TIMEOUT(bridgeArguments(), arguments, 10000);
    QCOMPARE(window->windowTitle(), title);
    // One restart for the change, however many fields it touched.
    QTest::qWait(500);
    QCOMPARE(bridgeStarts(), starts + 1);
    if (action == "record") {
        // The set-up handed to the bridge for the recording's header has to read back equal to
        // what the window shows.
        Setup recorded;
        QVERIFY(recorded.load(setupFile, nullptr));
        QCOMPARE(recorded, window->currentSetup());
    }
    closeWindow();
}

// The dialog from the live view: its choice goes to the settings and into the
// file the bridge reads again by itself; only a change of MIDI restarts it.
void TestWindowBridge::conditioningReachesBridge()
{
    openWindow({started});
    const QString path = WindowSettings::conditioningPath();
    QTRY_COMPARE_WITH_TIMEOUT(bridgeArguments(), QStringList({"--status", "--to", "127.0.0.1:9876"}) + config(), 10000);
    QCOMPARE(readJson(path), QJsonObject());
    box("A2")->setCurrentText("Rotary Angle Sensor");
    LiveView *view = window->findChild<LiveView *>("liveViewA2");
    QAction *shape = view->findChild<QAction *>("shapeAction");

    // Runs the shaping dialog once: takes its current model, applies the change and accepts.
    // Starting from the current model means that successive edits build on each other. The
    // function is passed and captured by value because the fake keeps it.
    auto edit = [this, shape](std::function<void(ConditioningModel &)> change) {
        fake->answerDialog = [change](QDialog &dialog) {
            auto &conditioning = static_cast<ConditioningDialog &>(dialog);
            ConditioningModel model = conditioning.model();
            change(model);
            conditioning.setModel(model);
            return int(QDialog::Accepted);
        };
        shape->trigger();
    };
    const int starts = bridgeStarts();
    edit([](ConditioningModel &model) {
        model.channels[0].mapped = true;
        model.channels[0].smooth = true;
    });
    const QJsonObject mapped = readJson(path).value("connectors").toObject().value("A2").toObject();
    QCOMPARE(mapped.value("module").toString(), QString("Rotary"));
    // Switching the mapping on without setting a range gives the output range 0 to 1.
    QCOMPARE(mapped.value("channels").toObject().value("0").toObject().value("out").toArray(), QJsonArray({0, 1}));
    QCOMPARE(QJsonDocument::fromJson(QSettings("org.zinto", "ZINTOprog").value("Conditioning").toByteArray()).object(),
             readJson(path));
    // Time for an unwanted restart to show. The shaping alone reaches the bridge through the file.
    QTest::qWait(200);
    QCOMPARE(bridgeStarts(), starts);

    // Learn takes the values as read from the status stream while it runs.
    fake->answerDialog = [this](QDialog &dialog) {
        dialog.findChild<QPushButton *>("learnButton")->click();
        window->bridge()->status()->feed(R"({"event":"values","sensors":[{"id":3,"values":[0.2],"raw":[100]}]})"
                                           "\n"
                                           R"({"event":"values","sensors":[{"id":3,"values":[0.9],"raw":[900]}]})"
                                           "\n");
        return int(QDialog::Accepted);
    };
    shape->trigger();
    // The learned input range comes from the raw readings 100 and 900, not from the values 0.2 and
    // 0.9, which have been through the mapping already.
    QCOMPARE(readJson(path).value("connectors").toObject().value("A2").toObject().value("channels").toObject()
                 .value("0").toObject().value("in").toArray(),
             QJsonArray({100, 900}));

    edit([](ConditioningModel &model) {
        model.channels[0].midi = ChannelShape::Midi::Controller14;
        model.channels[0].midiNumber = 7;
    });
    QTRY_COMPARE_WITH_TIMEOUT(bridgeArguments(),
                              QStringList({"--status", "--to", "127.0.0.1:9876"}) + config() + QStringList{"--midi"},
                              10000);
    // The MIDI edit has not displaced the entry written before.
    QVERIFY(readJson(path).value("connectors").toObject().value("A2").toObject().contains("channels"));

    // Restore Defaults takes it all back; a connector without a module has no dialog.
    fake->answerDialog = [](QDialog &dialog) {
        dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::RestoreDefaults)->click();
        return int(QDialog::Accepted);
    };
    shape->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(bridgeArguments(), QStringList({"--status", "--to", "127.0.0.1:9876"}) + config(), 10000);
    QCOMPARE(readJson(path), QJsonObject({{"connectors", QJsonObject()}}));
    QVERIFY(!window->findChild<LiveView *>("liveViewA3")->findChild<QAction *>("shapeAction")->isEnabled());
    closeWindow();
}

void TestWindowBridge::rawBesideConditioned()
{
    openWindow({started, board, R"({"event":"sensor","id":1,"name":"A0-Sound","channels":1})",
                R"({"event":"sensor","id":2,"name":"A1-Light","channels":1})",
                R"({"event":"sensor","id":12,"name":"I2C-Accelerometer","channels":3})",
                R"({"event":"values","sensors":[{"id":1,"values":[0.5],"raw":[512]},)"
                R"({"id":12,"values":[0.1,-0.25,1.0],"raw":[0.15,-0.375,1.5]}]})"});
    box("A0")->setCurrentText("Sound Sensor");
    box("I2C1")->setCurrentText("3-Axis Digital Accelerometer (1.5g)");
    box("A1")->setCurrentText("Light Sensor");
    // A0 shaped in the window, the accelerometer in a file written by hand
    // (by its connector name); A1 not at all.
    window->setupModel().setConditioning(QJsonDocument::fromJson(R"({"connectors":{"A0":{"module":"Sound","maxRate":10},)"
                                                    R"("I2C-Accelerometer":{"onChange":true}}})")
                                .object());
    // Fed here because the script has no reading for A1. Raw and value are equal, and without an
    // entry in the conditioning the view shows a plain 7.
    window->bridge()->status()->feed(R"({"event":"values","sensors":[{"id":2,"values":[7],"raw":[7]}]})"
                                       "\n");
    QTRY_COMPARE_WITH_TIMEOUT(liveText("A0"), QString("512 → 0.5000"), 10000);
    // Raw value, arrow, shaped value for each of the three channels, separated by commas. Unshaped
    // channels are separated by blanks, as in liveValuesAndSilence.
    QCOMPARE(liveText("I2C1"), QString("0.1500 → 0.1000, -0.3750 → -0.2500, 1.5000 → 1"));
    QCOMPARE(liveText("A1"), QString("7"));
    closeWindow();
}

// Neither the settings nor the conditioning file's folder can be written
// (their folders would have to be made inside a regular file): one warning
// however many settings follow, and the conditioning still reaches the bridge.
void TestWindowBridge::unwritableSettings()
{
    // A regular file where a folder is needed stops even a superuser, whom missing write
    // permission would not.
    const QString blocker = scratch.filePath("blocker");
    QFile(blocker).open(QIODevice::WriteOnly);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, blocker);
    // Kept for the end of the test, since the environment and the settings path apply to the whole
    // process and the following tests rely on them.
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker));
    openWindow({started});
    // With its usual place out of reach, the conditioning goes into the window's temporary folder,
    // and the bridge has to be told that path.
    const QString fallback = window->setupCodegen().getTemporaryDir()->filePath("conditioning.json");
    QTRY_COMPARE_WITH_TIMEOUT(bridgeArguments(),
                              QStringList({"--status", "--to", "127.0.0.1:9876", "--config", fallback}), 10000);

    Setup setup;
    setup.setModule("A0", "Sound Sensor");
    // Modules, rate and conditioning change together, so several settings fail to save at once and
    // could each cause a warning.
    setup.sampleRate = 500;
    setup.conditioning = QJsonDocument::fromJson(R"({"connectors":{"A0":{"module":"Sound","maxRate":10}}})").object();
    const QString path = scratch.filePath("unwritable.zinto");
    QVERIFY(setup.save(path, nullptr));
    QVERIFY(window->setupFiles()->open(path));
    QCOMPARE(readJson(fallback), setup.conditioning);
    // Once, in the log, in words.
    QVERIFY(fake->messages.isEmpty());
    QCOMPARE(log().count("Could not save the settings to " + blocker + "/"), 1);
    QVERIFY2(log().contains(": the sample rate and any other setting changed now will be forgotten"), qPrintable(log()));
    closeWindow();
    qputenv("XDG_CONFIG_HOME", configHome);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, scratch.filePath("settings"));
}

void TestWindowBridge::recordingEnds_data()
{
    QTest::addColumn<QString>("ending");
    QTest::addColumn<QString>("said"); // in the status bar and the log
    // The times and sizes come from the last progress line: 62.9 s is cut, not rounded, to 1:02,
    // and 4700000 bytes are 4.7 MB with a megabyte of a million bytes.
    QTest::newRow("stopped from the menu") << "menu" << "Recorded take.zrec: 1:02, 4.7 MB";
    QTest::newRow("disk full") << "full"
                               << "Recording take.zrec stopped after 1:03 (4.8 MB): No space left on device";
    // A bridge started again with the same command line would replace the file.
    QTest::newRow("bridge killed") << "kill" << "Recording take.zrec stopped after 1:02 (4.7 MB): the bridge stopped";
    // Its last warning is not why it ended; the file has grown since its
    // last report (its time, too, by however long the kill took: "*").
    QTest::newRow("bridge killed after a warning")
        << "warned" << "Recording take.zrec stopped after 1:0* (45.6 kB): the bridge stopped";
    QTest::newRow("file refused by the bridge")
        << "refused"
        << "Recording take.zrec stopped after 0:00 (0 bytes): cannot record into take.zrec: Permission denied";
}

// The status bar follows the bridge's recording lines and says when and why
// the recording ended; whatever ends it, no later bridge records into the file.
void TestWindowBridge::recordingEnds()
{
    QFETCH(QString, ending);
    QFETCH(QString, said);
    openWindow({started, R"({"event":"board","path":"simulated"})"});
    box("A0")->setCurrentText("Sound Sensor");
    QAction *simulate = window->findChild<QAction *>("actionSimulate");
    QAction *record = window->findChild<QAction *>("actionRecord");
    QAction *play = window->findChild<QAction *>("actionPlay");
    simulate->trigger();
    const QString file = scratch.filePath("take.zrec");
    chooseFile("take.zrec");
    record->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(bridgeArguments().contains("--record"), 10000);
    QCOMPARE(fake->dialogDefaultSuffix, QString("zrec"));
    QCOMPARE(fake->dialogAcceptMode, QFileDialog::AcceptSave);
    QVERIFY(record->isChecked());
    // The source cannot change under a recording.
    QVERIFY(!simulate->isEnabled());
    QVERIFY(!play->isEnabled());
    StatusReader *status = window->bridge()->status();
    // Puts the file's path into a status line and feeds it as if the bridge had written it. arg()
    // replaces every %1, so the line for the full disk gets the path twice.
    auto progress = [&](const QString &line) { status->feed(line.arg(file).toUtf8() + '\n'); };
    if (ending == "refused") {
        status->feed(R"({"event":"error","message":"cannot record into take.zrec: Permission denied"})"
                     "\n");
    } else {
        progress(R"({"event":"recording","file":"%1","seconds":0.0002,"bytes":120})");
        QCOMPARE(label("recordingStatus"), QString("Recording take.zrec: 0:00, 120 bytes"));
        progress(R"({"event":"recording","file":"%1","seconds":62.9,"bytes":4700000})");
        QCOMPARE(label("recordingStatus"), QString("Recording take.zrec: 1:02, 4.7 MB"));
    }
    const int starts = bridgeStarts();
    if (ending == "menu") {
        record->trigger();
    } else if (ending == "full") {
        // The same line that carries the last progress says why it stopped. The window shows the
        // reason without repeating the path that precedes it.
        progress(R"({"event":"recording","file":"%1","seconds":63.2,"bytes":4800000,)"
                 R"("stopped":"recording into %1 stopped: No space left on device"})");
    } else {
        if (ending == "warned") {
            status->feed(R"({"event":"error","message":"nothing listens on 127.0.0.1:9000 yet"})"
                         "\n");
            // Closed at the end of this block, so the bytes are in the file before the bridge is
            // killed. The message is to show this size, 45559 bytes or 45.6 kB, since no progress
            // line has told it.
            QFile written(file);
            QVERIFY(written.open(QIODevice::WriteOnly) && written.write(QByteArray(45559, 'z')) == 45559);
        }
        QFile pidFile(pidPath);
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        QCOMPARE(::kill(pidFile.readAll().trimmed().toInt(), SIGKILL), 0);
    }
    const QRegularExpression saidExactly(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(said).replace("\\*", "\\d")));
    QTRY_VERIFY2_WITH_TIMEOUT(saidExactly.match(label("recordingStatus")).hasMatch(), qPrintable(label("recordingStatus")), 10000);
    QVERIFY2(saidExactly.match(log().section('\n', -1)).hasMatch(), qPrintable(log()));
    const QStringList simulated = QStringList{"--status", "--to", "127.0.0.1:9876"} + config()
                                  + QStringList{"--simulate", "A0=Sound Sensor", "--rate", "100"};
    QTRY_COMPARE_WITH_TIMEOUT(bridgeArguments(), simulated, 10000);
    QTest::qWait(1500); // past the supervisor's own restart after a crash
    // One start for all five endings. A restart by the supervisor on top of the window's own would
    // make it two.
    QCOMPARE(bridgeStarts(), starts + 1);
    QVERIFY(!record->isChecked());
    QVERIFY(simulate->isEnabled() && play->isEnabled());
    closeWindow();
}

namespace {

// The replay line of a recording made with this set-up; none without modules.
QString replayLine(const QString &file, const QStringList &modules, int rate)
{
    QJsonObject header{{"format", "zinto-recording"}, {"recordedBy", "ZintoOSC 1.0.0"}};
    if (!modules.isEmpty()) {
        // "A0=Sound Sensor" is split at the first equals sign into connector and module; anything
        // after a second one would stay with the module.
        Setup setup;
        for (const QString &assignment : modules)
            setup.setModule(assignment.section('=', 0, 0), assignment.section('=', 1));
        setup.sampleRate = rate;
        header.insert("setup", QJsonDocument::fromJson(setup.toJson()).object());
    }
    const QJsonObject line{{"event", "replay"}, {"file", file}, {"header", header}, {"loop", true}, {"speed", 1}};
    // Compact, because the status stream has one event per line and indented JSON would be cut
    // into pieces.
    return QString::fromUtf8(QJsonDocument(line).toJson(QJsonDocument::Compact));
}

} // namespace

void TestWindowBridge::switchToRecordedSetup_data()
{
    QTest::addColumn<QStringList>("recorded"); // empty: no set-up in the header
    QTest::addColumn<int>("rate");             // recorded; the window has 200 Hz
    QTest::addColumn<QString>("meanwhile");    // what happens while the question is open
    QTest::addColumn<QString>("answer");       // empty: the question is gone unanswered
    QTest::addColumn<QString>("a0");           // A0's box at the end
    QTest::addColumn<QString>("told");         // in the log, once; empty: nothing about the selection

    const QStringList stage{"A0=Sound Sensor", "D2=Button"};
    // Names each difference with the window's own choice in brackets, the rate included. The test
    // starts from Light Sensor on A0, nothing on D2, and 200 Hz.
    const QString otherStage = "stage.zrec was made with another selection: A0 Sound Sensor (here Light Sensor), "
                               "D2 Button (here no module), 500 Hz (here 200 Hz).";
    QTest::newRow("switch") << stage << 500 << "" << "Switch" << "Sound Sensor" << otherStage;
    QTest::newRow("keep") << stage << 500 << "" << "Keep these" << "Light Sensor" << otherStage;
    // The new bridge announces the same recording again: still one question.
    QTest::newRow("bridge starts again") << stage << 500 << "restart" << "Switch" << "Sound Sensor" << otherStage;
    QTest::newRow("bridge killed") << stage << 500 << "kill" << "" << "Light Sensor" << otherStage;
    QTest::newRow("playing stopped") << stage << 500 << "stop" << "" << "Light Sensor" << otherStage;
    QTest::newRow("window closed") << stage << 500 << "close" << "" << "" << otherStage;
    // As on SIGTERM: the event loop ends and the window is deleted unclosed.
    QTest::newRow("window destroyed") << stage << 500 << "destroy" << "" << "" << otherStage;
    QTest::newRow("recorded with this set-up")
        << QStringList{"A0=Light Sensor"} << 200 << "" << "" << "Light Sensor" << "";
    QTest::newRow("another rate only") << QStringList{"A0=Light Sensor"} << 500 << "" << "Switch" << "Light Sensor"
                                       << "stage.zrec was made with another selection: 500 Hz (here 200 Hz).";
    QTest::newRow("recorded without a set-up") << QStringList() << 500 << "" << "" << "Light Sensor" << "";
}

// A recording made with other modules offers them once while it plays; the
// question survives what happens around it.
void TestWindowBridge::switchToRecordedSetup()
{
    QFETCH(QStringList, recorded);
    QFETCH(int, rate);
    QFETCH(QString, meanwhile);
    QFETCH(QString, answer);
    QFETCH(QString, a0);
    QFETCH(QString, told);
    const QString file = scratch.filePath("stage.zrec");
    QFile(file).open(QIODevice::WriteOnly);
    // The stub sends the replay line at every start, also before Play is chosen. The first part of
    // the test uses that to show that the window asks only while it plays.
    openWindow({started, R"({"event":"board","path":"recording"})", replayLine(file, recorded, rate),
                R"({"event":"sensor","id":5,"name":"D2-Button","channels":1})"});
    box("A0")->setCurrentText("Light Sensor");
    chooseRate("200 Hz");
    QAction *play = window->findChild<QAction *>("actionPlay");
    // Not playing: a line about a recording asks nothing.
    QTRY_COMPARE_WITH_TIMEOUT(bridgeStarts(), 1, 10000);
    QTest::qWait(300);
    QVERIFY(!window->findChild<QMessageBox *>());
    chooseFile("stage.zrec");
    play->trigger();
    QCOMPARE(fake->dialogFileMode, QFileDialog::ExistingFile);
    QTRY_COMPARE_WITH_TIMEOUT(bridgeArguments().mid(bridgeArguments().indexOf("--replay")),
                              QStringList({"--replay", file, "--loop"}), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(label("boardStatus"), QString("Playing stage.zrec"), 10000);
    // The recording's modules are what it carries, not a reason to program.
    QTRY_COMPARE(liveText("D2"), QString("recording has D2-Button"));
    // Rows without a question: an equal set-up, or none in the recording. The wait gives a wrong
    // question time to appear, and a played recording that reaches its end is checked on the way.
    if (answer.isEmpty() && meanwhile.isEmpty()) {
        QTest::qWait(300);
        QVERIFY(!window->findChild<QMessageBox *>());
        QVERIFY2(!log().contains("made with another selection"), qPrintable(log()));
        QCOMPARE(box("A0")->currentText(), a0);
        // Looping, the end of the recording is where it starts again.
        window->bridge()->status()->feed(
            QJsonDocument(QJsonObject{{"event", "replay"}, {"file", file}, {"ended", "end of recording " + file},
                                      {"fault", false}})
                .toJson(QJsonDocument::Compact)
            + '\n');
        QVERIFY2(log().endsWith("end of recording " + file + "; it plays again from the start"), qPrintable(log()));
        QCOMPARE(label("boardStatus"), QString("Playing stage.zrec"));
        closeWindow();
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(window->findChild<QMessageBox *>("switchSetupQuestion"), 10000);
    // A guarded pointer becomes null when the box is destroyed, which is how the checks below see
    // that the question has gone.
    QPointer<QMessageBox> question = window->findChild<QMessageBox *>("switchSetupQuestion");
    QCOMPARE(question->text(), QString("stage.zrec was recorded with %1 at %2 Hz. Switch the connector boxes and the "
                                       "sample rate to these? The OSC output and the shaping stay as they are.")
                                   .arg(QStringList(recorded).replaceInStrings("=", " ").join(", "))
                                   .arg(rate));
    QVERIFY(question->isVisible());
    // Not modal, so the window stays usable while the question is open. The steps below count on
    // it.
    QVERIFY(!question->isModal());
    QCOMPARE(log().count("made with another selection"), 1);
    QVERIFY2(log().contains(told), qPrintable(log()));

    const int starts = bridgeStarts();
    if (meanwhile == "restart") {
        // Switching the loop off changes the command line and so restarts the bridge, whose script
        // announces the same recording once more.
        window->findChild<QAction *>("actionLoop")->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(bridgeStarts(), starts + 1, 10000);
        QTRY_COMPARE(label("boardStatus"), QString("Playing stage.zrec"));
        QTest::qWait(200);
        QCOMPARE(window->findChildren<QMessageBox *>().size(), 1);
        QCOMPARE(log().count("made with another selection"), 1);
    } else if (meanwhile == "kill") {
        QFile pidFile(pidPath);
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        QCOMPARE(::kill(pidFile.readAll().trimmed().toInt(), SIGKILL), 0);
        // A killed bridge ends the playing, and the question about that recording has to go with
        // it.
        QTRY_VERIFY_WITH_TIMEOUT(!play->isChecked(), 10000);
        QVERIFY(log().endsWith("Playing stage.zrec stopped: the bridge stopped"));
    } else if (meanwhile == "stop") {
        play->trigger();
    } else if (meanwhile == "close" || meanwhile == "destroy") {
        if (meanwhile == "close")
            QVERIFY(window->close());
        // The question belongs to the window and must be destroyed with it. Both rows clean up by
        // hand, because closeWindow would use the window once more.
        delete window;
        window = nullptr;
        delete fake;
        QVERIFY(!question);
        QFile::remove(bridgePath);
        return;
    }
    if (answer.isEmpty()) {
        QTRY_VERIFY(!question);
    } else {
        // Buttons are matched by their text without the ampersand, which marks the keyboard
        // shortcut and may be put in by the desktop style.
        for (QAbstractButton *button : question->buttons())
            if (button->text().remove('&') == answer)
                button->click();
        QTRY_VERIFY(!question);
    }
    QCOMPARE(box("A0")->currentText(), a0);
    if (answer == "Switch") {
        QCOMPARE(window->currentSetup().sampleRate, rate);
        if (recorded.contains("D2=Button")) {
            QCOMPARE(box("D2")->currentText(), QString("Button"));
            // Selection and recording now agree on D2, so the hint seen earlier is gone.
            QCOMPARE(liveText("D2"), QString());
        }
        QCOMPARE(window->windowTitle(), QString("*ZINTOprog"));
        // The modules do not reach a played bridge's command line.
        QTest::qWait(500);
        // The comparison counts as 1 or 0: the row that switched the loop off has its one restart,
        // and the switch itself adds none.
        QCOMPARE(bridgeStarts(), starts + (meanwhile == "restart"));
    }
    closeWindow();
}

// The window records the real bridge's simulated board and plays it back:
// the live view shows the played values, shaped as the set-up says.
void TestWindowBridge::recordAndPlayWithRealBridge()
{
    QSettings("org.zinto", "ZINTOprog").clear();
    QFile::remove(bridgePath);
    // A link, not a copy, so the real bridge runs from where it was built. closeWindow later
    // removes the link and leaves the bridge itself alone.
    QVERIFY(QFile::link(ZINTO_BRIDGE, bridgePath));
    // Away from the receivers' port.
    QUdpSocket receiver;
    // Port 0 lets the system pick a free one. The socket keeps it taken for the length of the
    // test, so the bridge's messages go to nobody else.
    QVERIFY(receiver.bind(QHostAddress(QHostAddress::LocalHost), 0));
    fake = new FakeWindowServices;
    window = new ZintoWindow(nullptr, fake);
    window->setupModel().setDestinations({"127.0.0.1:" + QString::number(receiver.localPort())});
    box("A0")->setCurrentText("Sound Sensor");
    box("D2")->setCurrentText("Button");
    chooseRate("200 Hz");
    window->findChild<QAction *>("actionSimulate")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(label("boardStatus"), QString("Simulated board"), 20000);

    chooseFile("performance");
    window->findChild<QAction *>("actionRecord")->trigger();
    // Matches from the second second on, so the recording holds some data before it is stopped.
    // The dot of the file name is escaped, as it would match any character otherwise.
    const QRegularExpression progress("^Recording performance\\.zrec: 0:0[2-9], [0-9.]+ kB$");
    QTRY_VERIFY_WITH_TIMEOUT(progress.match(label("recordingStatus")).hasMatch(), 20000);
    window->findChild<QAction *>("actionRecord")->trigger();
    // Once the bridge has ended: the file's own size.
    QTRY_VERIFY_WITH_TIMEOUT(label("recordingStatus").startsWith("Recorded"), 10000);
    // Formats the size found on disk the way the status bar does, with one decimal and decimal
    // units. The figure shown must be the finished file's, not the last progress report's.
    const QString size = QLocale().formattedDataSize(QFileInfo(scratch.filePath("performance.zrec")).size(), 1,
                                                     QLocale::DataSizeSIFormat);
    QVERIFY2(QRegularExpression("^Recorded performance\\.zrec: 0:0[2-9], " + QRegularExpression::escape(size) + "$")
                 .match(label("recordingStatus"))
                 .hasMatch(),
             qPrintable(label("recordingStatus")));
    QVERIFY(log().contains(label("recordingStatus")));

    // Another selection in the window; the recording brings its own back.
    box("A0")->setCurrentText("Light Sensor");
    box("D2")->setCurrentIndex(0);
    chooseFile("performance.zrec");
    window->findChild<QAction *>("actionPlay")->trigger();
    // Where the recording went.
    QCOMPARE(QDir(fake->dialogStartDirectory), QDir(scratch.path()));
    QVERIFY(!window->findChild<QAction *>("actionSimulate")->isChecked());
    QTRY_COMPARE_WITH_TIMEOUT(label("boardStatus"), QString("Playing performance.zrec"), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(window->findChild<QMessageBox *>("switchSetupQuestion"), 10000);
    // The button labelled Switch has the role of Yes. This click is a real one on the open box,
    // not an answer from the fake.
    window->findChild<QMessageBox *>("switchSetupQuestion")->button(QMessageBox::Yes)->click();
    QCOMPARE(box("A0")->currentText(), QString("Sound Sensor"));
    QCOMPARE(box("D2")->currentText(), QString("Button"));
    QCOMPARE(window->currentSetup().sampleRate, 200);
    const QRegularExpression number("^-?[0-9.]+$");
    // A single number, without an arrow: the played values arrive, and nothing shapes them yet.
    QTRY_VERIFY_WITH_TIMEOUT(number.match(liveText("A0")).hasMatch(), 10000);

    // Shaping works on the played values: the bridge reads the file again.
    window->setupModel().setConditioning(QJsonDocument::fromJson(R"({"connectors":{"A0":{"module":"Sound","channels":)"
                                                          R"({"0":{"in":[0,1023],"out":[0,1],"clamp":true}}}}})")
                                      .object());
    // Raw value, arrow, and a result between 0 and 1, as 0 to 1023 is mapped to 0 to 1 and
    // clamped. A raw 512 would give 512 / 1023 = 0.5005.
    const QRegularExpression shaped("^-?[0-9.]+ → (0|1|0\\.[0-9]+)$");
    QTRY_VERIFY_WITH_TIMEOUT(shaped.match(liveText("A0")).hasMatch(), 10000);
    QVERIFY2(!log().contains("Bridge:"), qPrintable(log()));

    // A file the bridge refuses ends the playing with its reason, once.
    QFile text(scratch.filePath("notes.zrec"));
    QVERIFY(text.open(QIODevice::WriteOnly) && text.write("a text\n") > 0);
    text.close();
    window->findChild<QAction *>("actionPlay")->trigger(); // stops
    chooseFile("notes.zrec");
    window->findChild<QAction *>("actionPlay")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!window->findChild<QAction *>("actionPlay")->isChecked(), 20000);
    // The window's own words at the start, then the bridge's reason with the file's name. The
    // reason is matched loosely because the path stands between.
    QVERIFY2(log().contains(QRegularExpression("Playing notes\\.zrec stopped: .*notes\\.zrec.*not a recording")),
             qPrintable(log()));
    // After the refusal a bridge without --replay has to be running again, not one that fails over
    // the same file.
    QTRY_COMPARE_WITH_TIMEOUT(label("bridgeStatus"), QString("Bridge running"), 20000);
    QVERIFY(!window->bridge()->arguments().contains("--replay"));
    closeWindow();
}

// Makes the application object that widgets need and runs the slots. The include below it brings
// in the generated meta-object code, needed because the class with Q_OBJECT is declared in a
// source file rather than a header.
QTEST_MAIN(TestWindowBridge)
#include "tst_window_bridge.moc"
