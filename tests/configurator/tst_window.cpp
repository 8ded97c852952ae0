/*
 * Drives the real main window through its widgets, found by object name, with fake services
 * standing in for serial ports, file dialogs and message boxes, and a stub program in place of the
 * Arduino IDE. Before each test a new window is built on an emptered settings store and its log
 * cleared; afterwards the window is closed and deleted ahead of the fake it was given. The stub
 * takes its orders from environment variables and records its starts in a file, which the tests
 * read back. An upload runs asynchronously: a test clicks Program, waits for the progress bar to
 * leave its busy state, then checks log, record and messages.
 */
#include "arduinoupload.h"
#include "boardpage.h"
#include "boardtabs.h"
#include "bridgecommand.h"
#include "bridgelink.h"
#include "bridgeoptions.h"
#include "codegen.h"
#include "fakewindowservices.h"
#include "idepathdialog.h"
#include "liveview.h"
#include "programjob.h"
#include "zintowindow.h"

#include <QComboBox>
#include <QFile>
#include <QInputDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTabBar>
#include <QTextBrowser>
#include <QtTest>

#include <cerrno>
#include <csignal>

// Needed so that the board search's data table can hold a list of ports in a QVariant: addColumn
// and QFETCH both go through the meta-type.
Q_DECLARE_METATYPE(QList<WindowServices::SerialPort>)

namespace {

// The same sentence is expected both in the log and in the message box, so boardSearch compares
// both with this one constant.
const QString noBoard =
    "No Arduino Leonardo detected. Please plug it into the USB connector and hit \"Program\" again.";
const QString noIde = "Plesase set path of the Arduino IDE with \"Settings - Arduino Path ...\". ZINTOprog needs a "
                      "current version of the Arduino IDE. You can download the Arduino IDE from "
                      "https://www.arduino.cc/en/software ";
// Every character that bash still reads inside double quotes, and a blank.
const QString oddName = "odd $HOME `true` \"q\" \\ name";

// A port that the search accepts as a board, by one of the four id pairs in boardSearch_data.
// Tests about anything other than the search vary the name alone.
WindowServices::SerialPort leonardo(const QString &name)
{
    return {0x2341, 0x8036, name};
}

// A process that was killed may linger as a zombie until its parent (for an
// orphan, init) reaps it: that counts as gone.
bool processGone(qint64 pid)
{
    // Linux drops the directory under /proc once a process has been reaped, so a file that cannot
    // be opened means that the process is gone.
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // The state letter follows the command name in parentheses, and that name may hold blanks and
    // parentheses itself, hence the search from the end. In "1234 (java) Z 1" the last parenthesis
    // is at 10 and the state at 12. An empty read gives no letter and counts as still running;
    // callers ask again until their timeout.
    return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
}

} // namespace

// The order of the slots is the order in which Qt Test runs them. They share one scratch folder
// and the process environment, so a test that changes either must leave it usable for the next.
class TestZintoWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void connectorBoxes_data();
    void connectorBoxes();
    void menus();
    void heightBeyondRowsGoesToLog();
    void rowsStayWithAnyModule();
    void uniqueI2cModules_data();
    void uniqueI2cModules();
    void setupCodegenCopiesAllSixteen();

    void duplicateI2cRefused();
    void boardSearch_data();
    void boardSearch();
    void programsCurrentBoard();
    void commandReachesIde_data();
    void commandReachesIde();
    void uploadEndings_data();
    void uploadEndings();
    void cancelEndsIdeAndItsChildren_data();
    void cancelEndsIdeAndItsChildren();
    void destroyedDuringUpload();
    void logJoinsLinesAndKeepsTheEnd();
    void missingIde_data();
    void missingIde();
    void pathDialog();
    void sampleRate_data();
    void sampleRate();
    void pathDialogTakesIdeFolder();
    void unwritableSettings();
    void pinsSharedWithI2c_data();
    void pinsSharedWithI2c();
    void rangerNote_data();
    void rangerNote();
    void namingBoardKeepsShaping();
    void saveSketchDuringUpload();
    void missingTemporaryFolder();

private:
    // Null for an unknown name; connectorBoxes checks all sixteen names, the other tests use the
    // result unchecked.
    QComboBox *box(const char *name) { return window->findChild<QComboBox *>(name); }
    QTextBrowser *log() { return window->findChild<QTextBrowser *>("textBrowser"); }
    QProgressBar *progressBar() { return window->findChild<QProgressBar *>("progressBar"); }
    // The same button starts an upload and, while one runs, cancels it, so a second call during an
    // upload is a cancel.
    void program() { window->findChild<QPushButton *>("pushButtonProgram")->click(); }
    void setStoredPath(const QString &path);
    QList<QByteArray> startHeldUpload();
    QString installIde(const QString &folder, const QString &name);
    QList<QStringList> ideRuns();
    void waitForUploadEnd();

    // Lives for the whole run, not for one test: what a test leaves here is still there for the
    // next, which is why fixed names such as "hold" and "pids" are removed or rewritten before
    // use.
    QTemporaryDir scratch;
    // The file in which the stub IDE notes its starts; init removes it, so ideRuns counts the
    // current test's starts alone.
    QString recordPath;
    // PATH as the test program found it. Tests of the search along PATH change it for the whole
    // process, and cleanup puts it back.
    QByteArray originalPath;
    // Owned by the test, not by the window that is given it; it has to outlive that window.
    FakeWindowServices *fake = nullptr;
    // Null only after a test has deleted the window itself, which tells cleanup not to do so
    // again.
    ZintoWindow *window = nullptr;
};

void TestZintoWindow::initTestCase()
{
    QVERIFY(scratch.isValid());
    // Sends the settings into the scratch folder, so that clearing the store in init cannot touch
    // the user's own. It affects QSettings objects made later, so it must come before the first
    // window.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, scratch.filePath("settings"));
    // The sketch folder lies under a path that bash would mangle unquoted.
    const QString temporary = scratch.filePath("tmp " + oddName);
    QVERIFY(QDir().mkpath(temporary));
    // Temporary folders that Qt makes from here on lie under this path. The scratch folder was
    // made with the object, before the change, and stays where it was.
    qputenv("TMPDIR", QFile::encodeName(temporary));
    recordPath = scratch.filePath("ide-runs");
    // The stub IDE inherits the environment through the window's process, so a variable set here
    // reaches it without the window knowing.
    qputenv("ZINTO_STUB_IDE_RECORD", QFile::encodeName(recordPath));
    originalPath = qgetenv("PATH");
}

void TestZintoWindow::init()
{
    // Stored path, sample rate and last set-up must not leak from one test to the next; it has to
    // happen before the window is built, which reads the store.
    QSettings("org.zinto", "ZINTOprog").clear();
    QFile::remove(recordPath);
    // Cleared here and not just at the end of the tests that set them: a failed check returns from
    // its test at once and would leave them set for the next.
    qunsetenv("ZINTO_STUB_IDE_EXIT");
    qunsetenv("ZINTO_STUB_IDE_HOLD");
    qunsetenv("ZINTO_STUB_IDE_LINES");
    qunsetenv("ZINTO_STUB_IDE_CHILD");
    qunsetenv("ZINTO_STUB_IDE_SKETCH");
    fake = new FakeWindowServices;
    window = new ZintoWindow(nullptr, fake);
    // The test binary has no bridge beside it; that message is the bridge test's.
    fake->messages.clear();
    // The supervisor learns that its start failed from the event loop and
    // logs it once; waited for here, so that it never lands in a test's log.
    QTRY_VERIFY_WITH_TIMEOUT(log()->toPlainText().startsWith("The bridge could not be started"), 10000);
    // From here a test may compare the whole log with an exact text.
    log()->clear();
}

void TestZintoWindow::cleanup()
{
    // destroyedDuringUpload has deleted the window already and set it to null; only the fake is
    // left to free.
    if (!window) {
        delete fake;
        return;
    }
    // Closed first, as in the program, so that the bridge is gone before its process object.
    window->close();
    // The window goes before the fake, because it may still call its services while it is being
    // destroyed.
    delete window;
    delete fake;
    qputenv("PATH", originalPath);
}

// Through the "Set Arduino Path" dialog; an empty path cancels it.
void TestZintoWindow::setStoredPath(const QString &path)
{
    fake->dialogDirectory = QFileInfo(path).path();
    fake->dialogChoice = path;
    // The fake answers the dialog while trigger() runs, so the choice must be set before this line
    // and may be cleared after it.
    window->findChild<QAction *>("actionPath")->trigger();
    // Leaves later file dialogs cancelled unless a test gives them an answer of its own.
    fake->dialogChoice.clear();
}

// Puts a copy of the stub where a test wants an IDE. The file name matters as well as the folder:
// commandReachesIde expects another command line for a file called "arduino-cli". Returns an empty
// string if the copy fails.
QString TestZintoWindow::installIde(const QString &folder, const QString &name)
{
    const QString directory = scratch.filePath(folder);
    QDir().mkpath(directory);
    const QString path = directory + '/' + name;
    // QFile::copy never overwrites, and several tests install into the same folder, so an earlier
    // copy has to go first.
    QFile::remove(path);
    if (!QFile::copy(ZINTO_STUB_IDE, path))
        return QString();
    return path;
}

// One entry per start of the stub IDE: the path it was started by, then its arguments.
QList<QStringList> TestZintoWindow::ideRuns()
{
    QFile record(recordPath);
    QList<QStringList> runs;
    // No file yet means no start yet. The empty list lets a test poll this method until the IDE
    // has begun.
    if (!record.open(QIODevice::ReadOnly))
        return runs;
    // The record holds one line per start, so the split leaves an empty piece after the last line
    // break; that piece is skipped.
    for (const QByteArray &line : record.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        // Each word ends with a NUL, the last one too. Without dropping that final byte the split
        // would add an empty argument: "arduino", NUL, "--upload", NUL must give two words, not
        // three. NUL is used because paths and port names in these tests hold blanks and quotes.
        QStringList run;
        for (const QByteArray &word : line.left(line.size() - 1).split('\0'))
            run.append(QFile::decodeName(word));
        runs.append(run);
    }
    return runs;
}

void TestZintoWindow::waitForUploadEnd()
{
    // The bar's maximum is 0 while an upload runs and 100 once it has ended, whether by success,
    // failure or crash. Call this after program(), which sets the busy state before it returns. A
    // timeout marks the test as failed but returns only from this helper, so the caller's next
    // lines still run.
    QTRY_COMPARE_WITH_TIMEOUT(progressBar()->maximum(), 100, 20000);
}

void TestZintoWindow::connectorBoxes_data()
{
    // The counts include "No Device" at index 0: an I2C box with 3 entries offers two modules, the
    // UART box with 2 entries one.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("entries");
    for (const char *name : {"comboBoxA0", "comboBoxA1", "comboBoxA2", "comboBoxA3"})
        QTest::newRow(name) << name << 22;
    for (const char *name : {"comboBoxD2", "comboBoxD3", "comboBoxD4", "comboBoxD5", "comboBoxD6", "comboBoxD7",
                             "comboBoxD8"})
        QTest::newRow(name) << name << 15;
    for (const char *name : {"comboBoxI2C1", "comboBoxI2C2", "comboBoxI2C3", "comboBoxI2C4"})
        QTest::newRow(name) << name << 3;
    QTest::newRow("comboBoxUART") << "comboBoxUART" << 2;
}

void TestZintoWindow::connectorBoxes()
{
    QFETCH(QString, name);
    QFETCH(int, entries);
    QComboBox *comboBox = box(name.toLatin1());
    // Stops here for a missing box, since the lines below would dereference a null pointer.
    QVERIFY(comboBox);
    QCOMPARE(comboBox->count(), entries);
    QCOMPARE(comboBox->currentIndex(), 0);
    QCOMPARE(comboBox->currentText(), QString("No Device"));
    QCOMPARE(comboBox->itemText(1).isEmpty(), false);
    QCOMPARE(comboBox->minimumWidth(), 300);
}

void TestZintoWindow::menus()
{
    // Renders a menu as a list of texts with "-" for a separator, so that one comparison covers
    // wording, order and grouping.
    auto texts = [this](const char *menu) {
        QStringList result;
        for (QAction *action : window->findChild<QMenu *>(menu)->actions())
            result.append(action->isSeparator() ? "-" : action->text());
        return result;
    };
    QCOMPARE(texts("menuFile"), QStringList({"&New", "&Open...", "&Save", "Save &As...", "&Recent Set-ups", "-",
                                             "&Quit"}));
    QCOMPARE(texts("menuExport"), QStringList({"Copy &Max Patch to Clipboard", "Copy Super&Collider Code to Clipboard",
                                               "-", "Create Pd-&extended patch...", "Create &Pd patch (vanilla)...",
                                               "Save &Arduino Sketch..."}));
    QCOMPARE(texts("menuSettings"), QStringList({"Set &Arduino Path...", "&OSC output...",
                                                 "&Describe sensors on the network (OSCQuery)...", "Sample &Rate"}));
    QCOMPARE(texts("menuBoard"), QStringList({"&Simulate board", "-", "&Record...", "-", "&Play recording...",
                                              "&Loop playback"}));
    QCOMPARE(texts("menuHelp"), QStringList({"&Documentation", "&About ZINTOprog"}));
    // Each menu and each entry reachable by its own key.
    QList<QList<QAction *>> levels{window->menuBar()->actions()};
    // Level 0 is the menu bar, followed by one level per menu. Submenus such as the sample rates
    // are not descended into, and an entry of the menu bar without a menu would crash here.
    for (QAction *menu : window->menuBar()->actions())
        levels.append(menu->menu()->actions());
    for (const QList<QAction *> &level : levels) {
        // Keys need to differ only within a level, because just one level is open to the keyboard
        // at a time; hence a new set for each.
        QSet<QChar> keys;
        for (QAction *action : level) {
            if (action->isSeparator())
                continue;
            const int amp = action->text().indexOf('&');
            QVERIFY2(amp >= 0, qPrintable(action->text()));
            // The key is the letter after the ampersand: in "Save &As..." the ampersand is at 5
            // and the key is "a". Lower case, because Qt's mnemonics ignore case and "&S" and "&s"
            // would collide.
            const QChar key = action->text().at(amp + 1).toLower();
            QVERIFY2(!keys.contains(key), qPrintable(action->text()));
            keys.insert(key);
        }
    }
    QCOMPARE(window->windowTitle(), QString("ZINTOprog"));
}

// The largest modules, shown as read and beside their raw values: no box
// moves, so the rows of both columns stay as they were.
void TestZintoWindow::rowsStayWithAnyModule()
{
    // Positions mean something only once the window is shown and its layout has run.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QList<QComboBox *> boxes = window->findChildren<QComboBox *>();
    auto places = [&] {
        // Layout changes are applied through posted events; without this the positions read would
        // be those from before the change and the test could not fail.
        QApplication::processEvents();
        QList<QPoint> result;
        for (QComboBox *each : boxes)
            result.append(each->mapTo(window, QPoint()));
        return result;
    };
    const QList<QPoint> before = places();
    box("comboBoxI2C1")->setCurrentText("IMU 9DOF");
    box("comboBoxUART")->setCurrentText("GPS");
    box("comboBoxA0")->setCurrentText("Sound Sensor");
    QCOMPARE(places(), before);
    // Views are numbered in connector order: A0 to A3 are 0 to 3, D2 to D8 are 4 to 10, I2C1 to
    // I2C4 are 11 to 14 and UART is 15. Nine values with nine raw ones is the widest text an IMU
    // can bring.
    window->boards()->page(0)->view(11)->setValues(QVector<float>(9, 1.5f), QVector<float>(9, 3.0f));
    window->boards()->page(0)->view(15)->setValues(QVector<float>(4, 1.5f), QVector<float>(4, 3.0f));
    QCOMPARE(places(), before);
}

// Beyond what the rows need, extra height goes to the log; no row moves.
void TestZintoWindow::heightBeyondRowsGoesToLog()
{
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // The rows' arrangement follows the width, their height the arrangement.
    for (int tries = 0; tries < 3 && window->size() != window->sizeHint(); ++tries) {
        // The size hint depends on the width, so a resize may change the hint it was meant to
        // meet; up to three rounds let the two settle.
        window->resize(window->sizeHint());
        QTest::qWait(50);
    }
    // The baseline must be exactly the preferred size. In a window still smaller than that, part
    // of the added height could go to the rows and the sums below would not hold.
    QCOMPARE(window->size(), window->sizeHint());
    const int logHeight = log()->height();
    const int buttonY = window->findChild<QPushButton *>("pushButtonProgram")->y();
    const QPoint boxAt = box("comboBoxA3")->mapTo(window, QPoint());

    window->resize(window->width() + 200, window->height() + 200);
    // The whole 200 pixels must arrive in the log, not just a share. Retried because the layout
    // follows the resize through the event loop; the positions below are read once it has.
    QTRY_COMPARE(log()->height(), logHeight + 200);
    QCOMPARE(window->findChild<QPushButton *>("pushButtonProgram")->y(), buttonY);
    QCOMPARE(box("comboBoxA3")->mapTo(window, QPoint()), boxAt);
}

void TestZintoWindow::uniqueI2cModules_data()
{
    QTest::addColumn<QStringList>("selection");
    QTest::addColumn<bool>("unique");
    const QString none = "No Device";
    const QString acc = "3-Axis Digital Accelerometer (1.5g)";
    const QString imu = "IMU 9DOF";
    // "No Device" on several connectors is no duplicate, although the texts are equal.
    QTest::newRow("all empty") << QStringList{none, none, none, none} << true;
    QTest::newRow("two different") << QStringList{acc, imu, none, none} << true;
    QTest::newRow("I2C1 and I2C3 alike") << QStringList{acc, none, acc, none} << false;
    // Both orders of neighbours matter: here the first module differs and the equal pair comes
    // later, so a check that compares with I2C1 alone would miss it.
    QTest::newRow("I2C2 and I2C4 alike after another") << QStringList{imu, acc, none, acc} << false;
    QTest::newRow("I2C3 and I2C4 alike") << QStringList{none, none, imu, imu} << false;
    QTest::newRow("I2C1 and I2C4 alike") << QStringList{imu, none, none, imu} << false;
}

void TestZintoWindow::uniqueI2cModules()
{
    QFETCH(QStringList, selection);
    QFETCH(bool, unique);
    const char *names[] = {"comboBoxI2C1", "comboBoxI2C2", "comboBoxI2C3", "comboBoxI2C4"};
    for (int i = 0; i < 4; ++i) {
        box(names[i])->setCurrentText(selection[i]);
        // setCurrentText silently does nothing for a text that a box does not offer. Without this
        // check a misspelt module would leave "No Device" and the row would test something else.
        QCOMPARE(box(names[i])->currentText(), selection[i]);
    }
    QCOMPARE(window->currentSetup().uniqueI2cModules(), unique);
}

void TestZintoWindow::setupCodegenCopiesAllSixteen()
{
    // The order of the code generator's assignments, connector by connector; index k here must be
    // index k there.
    const char *order[] = {"comboBoxA0", "comboBoxA1", "comboBoxA2",   "comboBoxA3",   "comboBoxD2",   "comboBoxD3",
                           "comboBoxD4", "comboBoxD5", "comboBoxD6",   "comboBoxD7",   "comboBoxD8",   "comboBoxI2C1",
                           "comboBoxI2C2", "comboBoxI2C3", "comboBoxI2C4", "comboBoxUART"};
    Codegen &codegen = window->setupCodegen();
    // A leftover at D3, which the next call has to overwrite with "No Device". The reference stays
    // valid across calls, since setupCodegen fills the same object again.
    codegen.assignments[5] = "stale";
    window->setupCodegen();
    for (int k = 0; k < Codegen::connectorCount; ++k)
        QCOMPARE(codegen.assignments[k], QString("No Device"));

    // Every box its own entry, the same module twice on the analog row.
    for (int k = 0; k < Codegen::connectorCount; ++k)
        box(order[k])->setCurrentIndex(1 + k % (box(order[k])->count() - 1));
    // The loop above picks index 1 + k % (count - 1), which never gives 0: A0 with 22 entries gets
    // 1, I2C1 with 3 entries gets 1 + 11 % 2 = 2, UART with 2 entries gets 1. A1 is then set like
    // A0. I2C1 and I2C3 also end up alike, and setupCodegen copies them without objecting.
    box("comboBoxA1")->setCurrentIndex(box("comboBoxA0")->currentIndex());
    window->setupCodegen();
    for (int k = 0; k < Codegen::connectorCount; ++k)
        QCOMPARE(codegen.assignments[k], box(order[k])->currentText());
}

void TestZintoWindow::duplicateI2cRefused()
{
    fake->ports = {leonardo("ttyACM0")};
    // Index 1 is the same module in both boxes, as the I2C boxes offer the same list.
    box("comboBoxI2C2")->setCurrentIndex(1);
    box("comboBoxI2C4")->setCurrentIndex(1);
    const QString duplicate = "Duplicate I2C modules. Please only attach one sensor module of a kind to the I2C slots.";
    // Said once, when the boxes come to hold it.
    QCOMPARE(log()->toPlainText(), duplicate);
    // Clicking Program shows the sentence in a message box but does not add it to the log again;
    // the two comparisons below keep that apart.
    program();
    QCOMPARE(fake->messages, QStringList{duplicate});
    QCOMPARE(log()->toPlainText(), duplicate);
    // No process and no sketch file: the refusal comes before anything is written or started,
    // although a board is plugged in.
    QVERIFY(!window->programJob().process());
    QVERIFY(!QFile::exists(window->setupCodegen().getTemporaryDir()->filePath("zinto-sketch/zinto-sketch.ino")));
}

void TestZintoWindow::boardSearch_data()
{
    QTest::addColumn<QList<WindowServices::SerialPort>>("ports");
    QTest::addColumn<QString>("expected");
    using Ports = QList<WindowServices::SerialPort>;
    QTest::newRow("no ports") << Ports{} << "";
    // Two vendor ids and two product ids give four accepted pairs. The rows after them break one
    // half at a time: the Uno has a right vendor with a wrong product, 1B4F a right product with a
    // wrong vendor.
    QTest::newRow("2341:8036") << Ports{{0x2341, 0x8036, "ttyACM0"}} << "ttyACM0";
    QTest::newRow("2341:0036") << Ports{{0x2341, 0x0036, "ttyACM1"}} << "ttyACM1";
    QTest::newRow("2A03:8036") << Ports{{0x2A03, 0x8036, "ttyACM2"}} << "ttyACM2";
    QTest::newRow("2A03:0036") << Ports{{0x2A03, 0x0036, "ttyACM3"}} << "ttyACM3";
    QTest::newRow("Uno 2341:0043") << Ports{{0x2341, 0x0043, "ttyACM0"}} << "";
    QTest::newRow("other vendor 1B4F:8036") << Ports{{0x1B4F, 0x8036, "ttyACM0"}} << "";
    QTest::newRow("no USB ids") << Ports{{0, 0, "ttyS0"}} << "";
    // The Uno between the two boards and the port without ids after them must not disturb the
    // choice, so the winner is the last match and not the last port.
    QTest::newRow("last of two boards wins")
        << Ports{{0x2341, 0x8036, "ttyACM0"}, {0x2341, 0x0043, "ttyACM1"}, {0x2A03, 0x0036, "ttyACM2"},
                 {0, 0, "ttyS0"}}
        << "ttyACM2";
}

void TestZintoWindow::boardSearch()
{
    QFETCH(QList<WindowServices::SerialPort>, ports);
    QFETCH(QString, expected);
    // With an IDE in place the missing board is the only reason left for a refusal.
    setStoredPath(installIde("ide", "arduino"));
    fake->ports = ports;
    // Shows that the log is replaced and not appended to: the failing rows expect the sentence
    // about the board alone.
    log()->setText("earlier log");
    program();
    // The sketch is written before the board is looked for.
    QVERIFY(QFile::exists(window->setupCodegen().getTemporaryDir()->filePath("zinto-sketch/zinto-sketch.ino")));
    if (expected.isEmpty()) {
        QCOMPARE(log()->toPlainText(), noBoard);
        QCOMPARE(fake->messages, QStringList{noBoard});
        QVERIFY(!window->programJob().process());
        return;
    }
    QVERIFY(fake->messages.isEmpty());
    waitForUploadEnd();
    const QList<QStringList> runs = ideRuns();
    QCOMPARE(runs.size(), 1);
    // The record's first word is the IDE's path, then come "--board", the board's name and
    // "--upload"; so words 4 and 5 are "--port" and its value.
    QCOMPARE(runs[0].mid(4, 2), QStringList({"--port", "/dev/" + expected}));
}

// Program takes the current tab's board: its modules, its name in the
// sketch and the port chosen for it, not the Leonardo found.
void TestZintoWindow::programsCurrentBoard()
{
    setStoredPath(installIde("ide", "arduino"));
    fake->ports = {leonardo("ttyACM0"), leonardo("ttyACM5")};
    window->setupModel().setModule("A0", "Light Sensor");
    QVERIFY(window->setupModel().renameBoard(0, "left", nullptr));
    QVERIFY(window->setupModel().addBoard("right", nullptr));
    window->setupModel().setModule(1, "A0", "Sound Sensor");
    window->setupModel().setSampleRate(1, 200);
    // Answers the port dialog alone. A dialog of another kind, or a list without ttyACM5, is
    // rejected, so that an unexpected dialog shows up as a missing port below.
    fake->answerDialog = [](QDialog &dialog) {
        auto *ports = qobject_cast<QInputDialog *>(&dialog);
        if (!ports || !ports->comboBoxItems().contains("ttyACM5"))
            return int(QDialog::Rejected);
        ports->setTextValue("ttyACM5");
        return int(QDialog::Accepted);
    };
    // Both the port dialog and Program go by the current tab, so the switch comes before either.
    window->findChild<QTabBar *>("boardTabs")->setCurrentIndex(1);
    window->findChild<QAction *>("actionBoardPort")->trigger();
    QCOMPARE(window->currentSetup().board(1).port, QString("ttyACM5"));
    // The port belongs to the board it was chosen for; the other board stays without one.
    QVERIFY(window->currentSetup().board(0).port.isEmpty());
    program();
    waitForUploadEnd();
    const QList<QStringList> runs = ideRuns();
    QCOMPARE(runs.size(), 1);
    QCOMPARE(runs[0].mid(4, 2), QStringList({"--port", "/dev/ttyACM5"}));
    QVERIFY2(log()->toPlainText().contains("The board \"right\", on ttyACM5."), qPrintable(log()->toPlainText()));
    QFile sketch(window->setupCodegen().getTemporaryDir()->filePath("zinto-sketch/zinto-sketch.ino"));
    QVERIFY(sketch.open(QIODevice::ReadOnly));
    const QByteArray text = sketch.readAll();
    // The two boards carry different modules on the same connector A0, so the sketch's text tells
    // which board it was made from: "Sound" must be there and "Light" must not.
    QVERIFY(text.contains("Zinto.nameBoard(\"right\");"));
    QVERIFY(text.contains("Sound"));
    QVERIFY(!text.contains("Light"));
}

void TestZintoWindow::commandReachesIde_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored"); // "executable", "folder" or "nothing" (PATH)
    QTest::addColumn<QString>("portName");
    QTest::newRow("executable under an odd path") << "ide " + oddName << "arduino" << "executable" << "ttyACM0";
    // Qt's dialog reads a typed name with a double quote as a list of names.
    QTest::newRow("folder holding arduino") << "ide folder $HOME `true`" << "arduino" << "folder" << "ttyACM0";
    QTest::newRow("renamed executable") << "ide" << "arduino-1.8.19" << "executable" << "ttyACM0";
    QTest::newRow("arduino from the PATH") << "path" << "arduino" << "nothing" << "ttyACM0";
    QTest::newRow("arduino-cli") << "cli " + oddName << "arduino-cli" << "executable" << "ttyACM0";
    // If bash expanded the port's name it would run the command in it and leave a file "injected",
    // which the test looks for at the end.
    QTest::newRow("port name stays one word") << "ide" << "arduino" << "executable" << "tty$(touch injected) `x`";
}

void TestZintoWindow::commandReachesIde()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, stored);
    QFETCH(QString, portName);
    const QString ide = installIde(folder, name);
    QVERIFY(!ide.isEmpty());
    // Three ways to the same stub: its full path, its folder, or nothing stored and its folder put
    // first on PATH, ahead of any IDE installed on the machine.
    if (stored == "executable")
        setStoredPath(ide);
    else if (stored == "folder")
        setStoredPath(QFileInfo(ide).path());
    else
        qputenv("PATH", QFile::encodeName(QFileInfo(ide).path()) + ':' + originalPath);
    fake->ports = {leonardo(portName)};

    program();
    // The whole command is one string for bash, which is why each path and port in it needs
    // quoting and why the odd names above are worth testing. The process is looked at before the
    // event loop runs again, while it surely still exists.
    QCOMPARE(window->programJob().process()->program(), QString("/bin/bash"));
    QCOMPARE(window->programJob().process()->arguments().size(), 2);
    QCOMPARE(window->programJob().process()->arguments()[0], QString("-c"));
    waitForUploadEnd();
    QVERIFY(fake->messages.isEmpty());

    const QString sketchFolder = window->setupCodegen().getTemporaryDir()->filePath("zinto-sketch");
    const QStringList expected =
        name == "arduino-cli"
            ? QStringList{ide, "compile", "--fqbn", "arduino:avr:leonardo", "--upload", "--port", "/dev/" + portName,
                          "--verbose", sketchFolder}
            : QStringList{ide,           "--board",           "arduino:avr:leonardo",
                          "--upload",    "--port",            "/dev/" + portName,
                          "--verbose-build", "--verbose-upload", sketchFolder + "/zinto-sketch.ino"};
    // One start with exactly these words: a path split at a blank, a lost backslash or an expanded
    // $HOME would each change the list.
    QCOMPARE(ideRuns(), QList<QStringList>{expected});
    // The last word is the sketch's file for the IDE and its folder for arduino-cli; either must
    // exist under the oddly named temporary folder.
    QVERIFY(QFile::exists(expected.last()));
    QVERIFY(!QFile::exists("injected"));
}

// Box name -> module; the other boxes stay on "No Device".
using Boxes = QMap<QString, QString>;

void TestZintoWindow::sampleRate_data()
{
    QTest::addColumn<Boxes>("boxes");
    QTest::addColumn<QString>("chosen");   // Settings > Sample Rate entry; empty: none chosen
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("paceLine");
    QTest::addColumn<QString>("limit");    // what the window says; empty: nothing

    const Boxes knob{{"comboBoxA0", "Rotary Angle Sensor"}};
    // Four analog and seven digital modules with one value each make 11, one more than the 10 that
    // a report holds.
    Boxes eleven;
    for (const char *name : {"comboBoxA0", "comboBoxA1", "comboBoxA2", "comboBoxA3"})
        eleven[name] = "Light Sensor";
    for (const char *name : {"comboBoxD2", "comboBoxD3", "comboBoxD4", "comboBoxD5", "comboBoxD6", "comboBoxD7",
                             "comboBoxD8"})
        eleven[name] = "Button";

    // The pace is the period in microseconds, one million divided by the rate: 100 Hz gives 10000,
    // 500 Hz gives 2000, 1000 Hz gives 1000.
    QTest::newRow("default 100 Hz") << knob << "" << 100 << "    Zinto.pace(10000);" << "";
    QTest::newRow("one knob at 1000 Hz") << knob << "1000 Hz" << 1000 << "    Zinto.pace(1000);" << "";
    QTest::newRow("eleven modules at 500 Hz") << eleven << "500 Hz" << 500 << "    Zinto.pace(2000);" << "";
    // The sketch still gets the pace of the chosen 1000 Hz; the limit of 500 Hz appears in the
    // message, not in the generated line.
    QTest::newRow("eleven modules at 1000 Hz")
        << eleven << "1000 Hz" << 1000 << "    Zinto.pace(1000);"
        << "The board cannot keep 1000 Hz with these modules: their 11 values do not fit one report per "
           "millisecond (10 values a report). The sample rate is limited to 500 Hz.";
}

// The chosen rate is stored, reaches the sketch, and where the modules
// cannot keep it the window says so when it is chosen and when programming.
void TestZintoWindow::sampleRate()
{
    QFETCH(Boxes, boxes);
    QFETCH(QString, chosen);
    QFETCH(int, stored);
    QFETCH(QString, paceLine);
    QFETCH(QString, limit);
    for (auto it = boxes.cbegin(); it != boxes.cend(); ++it)
        box(qPrintable(it.key()))->setCurrentText(it.value());

    // The submenu is looked up by its title; rates stays null if the title changes, which the
    // check after the loop catches.
    QMenu *rates = nullptr;
    for (QMenu *menu : window->findChild<QMenu *>("menuSettings")->findChildren<QMenu *>())
        if (menu->title() == "Sample &Rate")
            rates = menu;
    QVERIFY(rates);
    QStringList entries;
    for (QAction *action : rates->actions()) {
        entries.append(action->text());
        // An empty choice matches no entry, so the first row triggers nothing and tests the
        // default.
        if (action->text() == chosen)
            action->trigger();
    }
    QCOMPARE(entries, QStringList({"100 Hz", "200 Hz", "500 Hz", "1000 Hz"}));
    // The stored rate is checked and the other three are not, also when nothing was triggered.
    for (QAction *action : rates->actions())
        QCOMPARE(action->isChecked(), action->text() == QString("%1 Hz").arg(stored));
    // The fallback of 100 covers the row without a choice, where the store may hold no entry at
    // all.
    QCOMPARE(QSettings("org.zinto", "ZINTOprog").value("Sample Rate", 100).toInt(), stored);
    // Said as soon as the rate is chosen, before any board is programmed.
    QCOMPARE(fake->messages, limit.isEmpty() ? QStringList() : QStringList{limit});

    setStoredPath(installIde("rate", "arduino"));
    fake->ports = {leonardo("ttyACM0")};
    program();
    waitForUploadEnd();
    // An empty text is contained in any log, so this line proves something only where a limit is
    // expected; the next one makes sure that the other rows mention none.
    QCOMPARE(log()->toPlainText().contains(limit), true);
    QCOMPARE(log()->toPlainText().contains("cannot keep"), !limit.isEmpty());
    QFile sketch(window->setupCodegen().getTemporaryDir()->filePath("zinto-sketch/zinto-sketch.ino"));
    QVERIFY(sketch.open(QIODevice::ReadOnly));
    // The line breaks and the brace around it pin the call's place: a line of its own, and the
    // last statement of its function.
    QVERIFY(QString::fromUtf8(sketch.readAll()).contains("\n" + paceLine + "\n}\n"));

    // A new window starts with the stored rate checked.
    ZintoWindow again(nullptr, fake);
    // Read from the new window's set-up, so this covers loading the rate as well as storing it.
    QCOMPARE(again.currentSetup().board(again.boards()->current()).sampleRate, stored);
}

void TestZintoWindow::uploadEndings_data()
{
    QTest::addColumn<QString>("exit");
    QTest::addColumn<QString>("lastLine");
    QTest::addColumn<int>("progress");
    QTest::newRow("success") << "0" << "done!" << 100;
    QTest::newRow("failure") << "3" << "Upload failed: the Arduino IDE exited with code 3." << 0;
    QTest::newRow("crash") << "crash" << "Upload failed: the Arduino IDE crashed." << 0;
}

void TestZintoWindow::uploadEndings()
{
    QFETCH(QString, exit);
    QFETCH(QString, lastLine);
    QFETCH(int, progress);
    // Read by the stub when it ends: a number is its exit code, "crash" makes it die from a
    // signal.
    qputenv("ZINTO_STUB_IDE_EXIT", exit.toLatin1());
    setStoredPath(installIde("ide", "arduino"));
    fake->ports = {leonardo("ttyACM0")};
    log()->setText("earlier log");

    program();
    // Nothing from the IDE can be in the log yet, since its output is read through the event loop,
    // which has not run since the click.
    QCOMPARE(log()->toPlainText(), QString("executing..."));
    // Minimum and maximum both 0 is how a QProgressBar shows activity without a known end.
    QCOMPARE(progressBar()->maximum(), 0); // busy
    waitForUploadEnd();
    QCOMPARE(progressBar()->minimum(), 0);
    // A failed upload must not look finished: the bar is back in its normal range but stands at 0,
    // and only success fills it.
    QCOMPARE(progressBar()->value(), progress);

    const QStringList lines = log()->toPlainText().split('\n');
    QCOMPARE(lines.first(), QString("executing..."));
    QCOMPARE(lines.last(), lastLine);
    if (exit != "crash") // a killed IDE may not have written anything
        QVERIFY(lines.contains("compiling"));
    QVERIFY(!log()->toPlainText().contains("hidden"));
    QVERIFY(fake->messages.isEmpty());
}

void TestZintoWindow::cancelEndsIdeAndItsChildren_data()
{
    QTest::addColumn<bool>("byClosing");
    QTest::newRow("Cancel") << false;
    QTest::newRow("closing the window") << true;
}

// Starts Program with an IDE that holds until the file "hold" goes and
// whose child ignores SIGTERM, as a busy JVM may; returns the pids of the
// IDE and of its child once both run (empty if they never do).
QList<QByteArray> TestZintoWindow::startHeldUpload()
{
    // The stub waits for as long as this file exists. The caller has to remove it in the end; a
    // test that stops early leaves it to the scratch folder.
    const QString hold = scratch.filePath("hold");
    QFile(hold).open(QIODevice::WriteOnly);
    qputenv("ZINTO_STUB_IDE_HOLD", QFile::encodeName(hold));
    const QString pids = scratch.filePath("pids");
    // A file left by the previous row would end the wait below at once, with the pids of processes
    // long gone.
    QFile::remove(pids);
    qputenv("ZINTO_STUB_IDE_CHILD", QFile::encodeName(pids));
    setStoredPath(installIde("ide", "arduino"));
    fake->ports = {leonardo("ttyACM0")};
    program();
    // The stub writes the pids once it and its child are running, so a file with content is the
    // sign that both can be signalled.
    const bool started = QTest::qWaitFor([&] { return QFile(pids).size() > 0; }, 20000);
    // The running IDE has its own copy of the environment; unsetting it here keeps later starts
    // from making a child.
    qunsetenv("ZINTO_STUB_IDE_CHILD");
    QFile pidFile(pids);
    if (!started || !pidFile.open(QIODevice::ReadOnly))
        return {};
    // Two pids with a blank between them. Callers check that there are two before they use them,
    // as a failed start gives an empty list.
    return pidFile.readAll().trimmed().split(' ');
}

void TestZintoWindow::cancelEndsIdeAndItsChildren()
{
    QFETCH(bool, byClosing);
    auto *button = window->findChild<QPushButton *>("pushButtonProgram");
    const QList<QByteArray> both = startHeldUpload();
    QCOMPARE(both.size(), 2);
    QCOMPARE(button->text(), QString("&Cancel"));
    // Both must be alive first, or finding them gone afterwards would prove nothing.
    for (const QByteArray &pid : both)
        QVERIFY(!processGone(pid.toLongLong()));

    // Two ways to the same end: closing the window, or clicking the button, which reads "&Cancel"
    // by now. The checks below are the same for both.
    if (byClosing)
        window->close();
    else
        program();
    // The child ignores SIGTERM, so it goes only if the window follows up with something stronger,
    // and within these five seconds.
    for (const QByteArray &pid : both)
        QTRY_VERIFY_WITH_TIMEOUT(processGone(pid.toLongLong()), 5000);
    // A cancelled IDE has been killed, yet the log must not call that a crash or a failure, and no
    // message box appears.
    QCOMPARE(log()->toPlainText().split('\n').last(), QString("Upload cancelled."));
    QCOMPARE(button->text(), QString("&Program"));
    QCOMPARE(progressBar()->maximum(), 100);
    QCOMPARE(progressBar()->value(), 0);
    QVERIFY(fake->messages.isEmpty());
    QFile::remove(scratch.filePath("hold"));
}

// As on SIGTERM: the event loop ends and the window goes without being
// closed. The IDE's whole group ends with it, no signal of the IDE reaches
// the window half destroyed, and the sketch's folder goes.
void TestZintoWindow::destroyedDuringUpload()
{
    const QList<QByteArray> both = startHeldUpload();
    QCOMPARE(both.size(), 2);
    // Taken before the window is deleted, since the folder's object goes with it.
    const QString sketchFolder = window->setupCodegen().getTemporaryDir()->path();
    QVERIFY(QFileInfo::exists(sketchFolder));

    delete window;
    // Keeps cleanup from closing and deleting the window a second time.
    window = nullptr;
    for (const QByteArray &pid : both)
        QTRY_VERIFY_WITH_TIMEOUT(processGone(pid.toLongLong()), 5000);
    // Checked once the processes are gone, so that no IDE could still be writing into the folder.
    QVERIFY(!QFileInfo::exists(sketchFolder));
    QFile::remove(scratch.filePath("hold"));
}

// Output split across reads comes out as whole lines, one paragraph each,
// and only the latest few thousand lines are kept.
void TestZintoWindow::logJoinsLinesAndKeepsTheEnd()
{
    // Twenty thousand lines are four times what the log may keep, so its beginning has to be
    // dropped.
    qputenv("ZINTO_STUB_IDE_LINES", "20000");
    setStoredPath(installIde("ide", "arduino"));
    fake->ports = {leonardo("ttyACM0")};
    program();
    waitForUploadEnd();
    qunsetenv("ZINTO_STUB_IDE_LINES");

    const QStringList lines = log()->toPlainText().split('\n');
    QVERIFY2(lines.size() <= 5000, qPrintable(QString::number(lines.size())));
    // What is dropped is the start, never the end: the last numbered lines and the closing "done!"
    // must survive, in order.
    QCOMPARE(lines.mid(lines.size() - 4), QStringList({"line 19999", "line 20000", "compiling", "done!"}));
    // An empty paragraph would mean that a chunk's end was taken for a line's end, or that a line
    // break was counted twice.
    QVERIFY(!lines.contains(QString()));
    QCOMPARE(progressBar()->value(), 100);

    // A short log keeps its beginning: the split line is whole.
    qputenv("ZINTO_STUB_IDE_LINES", "3");
    // The second upload in the same window also shows that the log starts anew: "executing..." is
    // its first line, with nothing of the long run before it.
    program();
    waitForUploadEnd();
    qunsetenv("ZINTO_STUB_IDE_LINES");
    QCOMPARE(log()->toPlainText().split('\n'),
             QStringList({"executing...", "split line", "line 1", "line 2", "line 3", "compiling", "done!"}));
}

void TestZintoWindow::missingIde_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("message");
    QTest::newRow("stored path does not exist") << "no such ide" << noIde;
    QTest::newRow("folder without arduino") << "empty" << noIde;
    QTest::newRow("nothing stored, none on PATH") << "" << noIde;
    // %1 takes the IDE's full path, which the test fills in. For a stored folder the message still
    // names the file inside it.
    const QString notExecutable = "The Arduino IDE %1 is not executable. Please make it executable (chmod +x) or "
                                  "choose another with \"Settings - Arduino Path ...\".";
    QTest::newRow("not executable") << "plain/arduino" << notExecutable;
    QTest::newRow("folder with arduino not executable") << "plain" << notExecutable;
}

void TestZintoWindow::missingIde()
{
    QFETCH(QString, stored);
    QFETCH(QString, message);
    QDir().mkpath(scratch.filePath("empty"));
    QDir().mkpath(scratch.filePath("plain"));
    // A new file gets no execute permission, so it is found as an IDE but cannot be started.
    QFile(scratch.filePath("plain/arduino")).open(QIODevice::WriteOnly);
    // PATH is replaced, not extended, so that an IDE installed on the machine cannot be found.
    // Cleanup restores it.
    if (stored.isEmpty())
        qputenv("PATH", QFile::encodeName(scratch.filePath("empty")));
    else
        setStoredPath(scratch.filePath(stored));
    fake->ports = {leonardo("ttyACM0")};
    log()->setText("earlier log");

    program();
    // The path is filled in for all rows; a message without a place for it comes back unchanged.
    QCOMPARE(fake->messages, QStringList{message.arg(scratch.filePath("plain/arduino"))});
    QVERIFY(!window->programJob().process());
    // A missing IDE is noticed before the log is cleared for the new upload, so the earlier text
    // stays.
    QCOMPARE(log()->toPlainText(), QString("earlier log"));
}

void TestZintoWindow::pathDialog()
{
    QCOMPARE(ArduinoUpload::storedPath(), QString());
    const QString ide = installIde("opt arduino $1", "arduino");
    setStoredPath(ide);
    QCOMPARE(fake->dialogCaption, QString("Set Arduino Path"));
    QCOMPARE(fake->dialogFileMode, QFileDialog::ExistingFile);
    QCOMPARE(ArduinoUpload::storedPath(), ide);
    // An empty choice is a cancelled dialog, which must keep the stored path and not erase it.
    setStoredPath(QString()); // cancelled
    QCOMPARE(ArduinoUpload::storedPath(), ide);
    QVERIFY(fake->messages.isEmpty());
    // The choice outlives the window.
    window->close();
    // The store is all that links the two windows. The new one goes into the same member, so that
    // cleanup closes and deletes it.
    delete window;
    window = new ZintoWindow(nullptr, fake);
    QCOMPARE(ArduinoUpload::storedPath(), ide);
}

// Open on a folder that holds the IDE chooses the folder; on any other
// folder the dialog goes into it, as for any file dialog.
void TestZintoWindow::pathDialogTakesIdeFolder()
{
    const QString ideFolder = QFileInfo(installIde("unpacked ide", "arduino")).path();
    const QString plainFolder = scratch.filePath("plain folder");
    QVERIFY(QDir().mkpath(plainFolder));
    IdePathDialog dialog;
    dialog.setDirectory(scratch.path());
    dialog.selectFile(ideFolder);
    // Called directly, as the Open button would, without showing the dialog; it decides from the
    // selected name whether to close.
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.selectedFiles(), QStringList{ideFolder});

    IdePathDialog other;
    other.setDirectory(scratch.path());
    other.selectFile(plainFolder);
    other.accept();
    // Rejected is also the result of a dialog that has not been closed. Together with the changed
    // directory it shows that accept() went into the folder and ended nothing.
    QCOMPARE(other.result(), int(QDialog::Rejected));
    QCOMPARE(other.directory().path(), plainFolder);
}

// A settings store that cannot be written: here its folder would have to be
// made inside a regular file, which not even root can do.
void TestZintoWindow::unwritableSettings()
{
    const QString blocker = scratch.filePath("settings-blocker");
    QFile(blocker).open(QIODevice::WriteOnly);
    // Only settings objects made from now on use this path, so the window has to open the store
    // anew when it saves the choice.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, blocker);
    setStoredPath(installIde("ide", "arduino"));
    // Put back before the checks: a failed one returns at once and would leave the following tests
    // without a usable store.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, scratch.filePath("settings"));
    // In the log, in words: the store cannot be written at every start.
    QVERIFY(fake->messages.isEmpty());
    QVERIFY2(log()->toPlainText().startsWith("Could not save the settings to " + blocker + "/"),
             qPrintable(log()->toPlainText()));
    QVERIFY(log()->toPlainText().endsWith(": the Arduino IDE's path and any other setting changed now will be "
                                          "forgotten when ZINTOprog ends."));
}

void TestZintoWindow::pinsSharedWithI2c_data()
{
    QTest::addColumn<QStringList>("used"); // box names set to their first module
    QTest::addColumn<QString>("named");    // in the warning; empty for none
    // The warning needs both sides, a module on D2 or D3 and one on any I2C connector. The last
    // two rows leave out one side each and expect none.
    QTest::newRow("D2 with I2C") << QStringList{"comboBoxD2", "comboBoxI2C3"} << "D2";
    QTest::newRow("D2 and D3 with I2C") << QStringList{"comboBoxD2", "comboBoxD3", "comboBoxI2C1"} << "D2 and D3";
    QTest::newRow("D3 with I2C") << QStringList{"comboBoxD3", "comboBoxI2C4"} << "D3";
    QTest::newRow("D2 without I2C") << QStringList{"comboBoxD2", "comboBoxD3"} << "";
    QTest::newRow("D4 with I2C") << QStringList{"comboBoxD4", "comboBoxI2C1"} << "";
}

// A warning; OK programs the board all the same, Cancel does not.
void TestZintoWindow::pinsSharedWithI2c()
{
    QFETCH(QStringList, used);
    QFETCH(QString, named);
    for (const QString &name : used)
        box(name.toLatin1())->setCurrentIndex(1);
    setStoredPath(installIde("ide", "arduino"));
    fake->ports = {leonardo("ttyACM0")};
    // For the first click. Rows without a warning never ask, so there the answer goes unused and
    // the upload starts at once.
    fake->answers = {QMessageBox::Cancel};
    program();
    QVERIFY(fake->messages.isEmpty());
    if (named.isEmpty()) {
        QVERIFY(fake->questions.isEmpty());
    } else {
        QCOMPARE(fake->questions,
                 QStringList{"Warning: " + named + " shares pins 2 and 3 with the I2C connectors (SDA and SCL on the "
                             "Leonardo). The module on " + named + " and the I2C modules will disturb each other; "
                             "please use another digital connector."});
        // After Cancel nothing has been started; the second click, answered with OK, must then
        // begin the upload.
        QVERIFY(!window->programJob().process());
        fake->answers = {QMessageBox::Ok};
        program();
    }
    // Reached by both kinds of row with exactly one upload under way, which is waited for so that
    // it does not run into cleanup.
    QVERIFY(window->programJob().process());
    waitForUploadEnd();
}

void TestZintoWindow::rangerNote_data()
{
    QTest::addColumn<QStringList>("used"); // box names set to the ranger, in this order
    QTest::addColumn<QString>("said");     // the log's advice; empty for none
    const QString elsewhere = "Rangers on D2, D3, D7 or D8 do not.";
    QTest::newRow("D4 waits") << QStringList{"comboBoxD4"}
                              << "The Ultrasonic Ranger on D4 waits for its echo and holds up the board for up to 30 ms "
                                 "once per measurement. " + elsewhere;
    QTest::newRow("D7 by interrupt") << QStringList{"comboBoxD7"} << "";
    QTest::newRow("D8 by interrupt") << QStringList{"comboBoxD8"} << "";
    QTest::newRow("D2 by interrupt") << QStringList{"comboBoxD2"} << "";
}

// Choosing a ranger that the board must wait for says at once where rangers
// do not hold the board up; one timed by interrupt says nothing.
void TestZintoWindow::rangerNote()
{
    QFETCH(QStringList, used);
    QFETCH(QString, said);
    // The status bar may still show something from the window's start; what is read below must
    // come from choosing the ranger.
    window->statusBar()->clearMessage();
    for (const QString &name : used)
        box(name.toLatin1())->setCurrentText("Ultrasonic Ranger");
    // The whole log is compared, so a connector timed by interrupt must leave it entirely empty.
    QCOMPARE(log()->toPlainText(), said);
    QCOMPARE(window->statusBar()->currentMessage(),
             said.isEmpty() ? QString() : QString("A ranger holds up the board: see the log"));
}

// Save Arduino Sketch while the IDE compiles: the IDE, reading its folder
// late, still gets the selection that was programmed.
// A board's conditioning keys carry its name: naming, renaming and
// unnaming the board take its shaping and muting along, in the set-up and in
// the file the bridge reads, and the log says so once each time.
void TestZintoWindow::namingBoardKeepsShaping()
{
    // The names still to be typed, used up one per input dialog. Once the list is empty a further
    // dialog is rejected, so a question too many cannot take a wrong name.
    QStringList typed;
    fake->answerDialog = [&typed](QDialog &dialog) {
        auto *input = qobject_cast<QInputDialog *>(&dialog);
        if (!input || typed.isEmpty())
            return int(QDialog::Rejected);
        input->setTextValue(typed.takeFirst());
        return int(QDialog::Accepted);
    };
    fake->answers = {QMessageBox::Ok};
    box("comboBoxA0")->setCurrentText("Sound Sensor");
    LiveView *view = window->boards()->page(0)->view(0);
    // Goes through the window as a click would and creates the entry "A0" that is to move along.
    emit view->muteRequested(true);
    QJsonObject conditioning = window->currentSetup().conditioning;
    QJsonObject connectors = conditioning.value("connectors").toObject();
    // Keys come in two forms, the connector alone and the connector with its module's name; both
    // must follow the board. "other/A1" carries a different board's name and has to stay as it is
    // through all the steps.
    connectors.insert("A0-Sound", QJsonObject{{"maxRate", 5}});
    connectors.insert("other/A1", QJsonObject{{"maxRate", 7}});
    conditioning.insert("connectors", connectors);
    window->setupModel().setConditioning(conditioning);
    const QJsonValue muted = connectors.value("A0");
    QCOMPARE(muted.toObject().value("mute"), QJsonValue(true));

    const auto keys = [this] {
        return window->currentSetup().conditioning.value("connectors").toObject().keys();
    };
    // The file named on the bridge's command line.
    const auto bridgeReads = [this] {
        // The path is taken from the command line at each call and the file read anew, so the
        // result is what a bridge started now would get. An unreadable file gives an empty object
        // and fails the comparison.
        QFile file(BridgeCommand::value(window->bridge()->arguments(), zintoboard::bridgeoption::config));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    };
    // Counts instead of searching, so that a sentence logged twice is noticed.
    const auto said = [this](const QString &sentence) { return log()->toPlainText().count(sentence); };

    // Adding a second board to an unnamed one asks for two names: first the existing board's, then
    // the new one's.
    typed = QStringList{"left", "right"};
    window->findChild<QAction *>("actionAddBoard")->trigger();
    QCOMPARE(window->currentSetup().boardName(0), QString("left"));
    // A QJsonObject returns its keys sorted, so the expected lists are in alphabetical order and
    // not in that of insertion.
    QCOMPARE(keys(), QStringList({"left/A0", "left/A0-Sound", "other/A1"}));
    QCOMPARE(window->currentSetup().conditioning.value("connectors").toObject().value("left/A0"), muted);
    QCOMPARE(bridgeReads(), window->currentSetup().conditioning);
    QCOMPARE(said("shaping and muting now go by its name \"left\" (2 connector entries)"), 1);
    // The view shows its muting by the entry under the new key; if the window still looked for
    // "A0" the text would be gone.
    QCOMPARE(view->text(), QString("muted"));

    typed = QStringList{"front"};
    window->findChild<QTabBar *>("boardTabs")->setCurrentIndex(0);
    window->findChild<QAction *>("actionRenameBoard")->trigger();
    QCOMPARE(keys(), QStringList({"front/A0", "front/A0-Sound", "other/A1"}));
    QCOMPARE(bridgeReads(), window->currentSetup().conditioning);
    QCOMPARE(said("now go by its name \"front\""), 1);
    QCOMPARE(view->text(), QString("muted"));

    // Alone again, the board may go unnamed: its entries are the unnamed
    // board's once more.
    window->findChild<QTabBar *>("boardTabs")->setCurrentIndex(1);
    window->findChild<QAction *>("actionRemoveBoard")->trigger();
    QCOMPARE(window->currentSetup().boardCount(), 1);
    // A list with one empty name, not an empty list: the dialog is accepted with no text, whereas
    // an empty list would reject it.
    typed = QStringList{""};
    window->findChild<QAction *>("actionRenameBoard")->trigger();
    QCOMPARE(window->currentSetup().boardName(0), QString());
    QCOMPARE(keys(), QStringList({"A0", "A0-Sound", "other/A1"}));
    QCOMPARE(bridgeReads(), window->currentSetup().conditioning);
    QCOMPARE(said("now go without a board name"), 1);
    // Asked of the page again instead of through the earlier pointer, so the check holds even if
    // removing a board rebuilt the page.
    QCOMPARE(window->boards()->page(0)->view(0)->text(), QString("muted"));
}

void TestZintoWindow::saveSketchDuringUpload()
{
    const QString hold = scratch.filePath("hold");
    QFile(hold).open(QIODevice::WriteOnly);
    qputenv("ZINTO_STUB_IDE_HOLD", QFile::encodeName(hold));
    const QString seen = scratch.filePath("seen.ino");
    // Names the file into which the stub copies the sketch it finds once it is let go.
    qputenv("ZINTO_STUB_IDE_SKETCH", QFile::encodeName(seen));
    setStoredPath(installIde("ide", "arduino"));
    fake->ports = {leonardo("ttyACM0")};
    box("comboBoxA0")->setCurrentText("Sound Sensor");
    // Taken before the click and while the box still says "Sound Sensor"; this is what the IDE has
    // to find later.
    const QByteArray programmed = window->setupCodegen().sketchText();
    program();
    // The IDE must be running and waiting before the selection changes, or the test would not
    // cover a save in the middle of an upload.
    QTRY_COMPARE_WITH_TIMEOUT(ideRuns().size(), 1, 20000);

    box("comboBoxA0")->setCurrentText("Light Sensor");
    const QString target = scratch.filePath("saved during upload");
    QVERIFY(QDir().mkpath(target));
    fake->dialogDirectory = target;
    fake->dialogChoice = target;
    window->findChild<QAction *>("actionArduino")->trigger();
    QVERIFY(fake->messages.isEmpty());
    QFile saved(target + "/zinto-sketch/zinto-sketch.ino");
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The export follows the new selection although the upload still works with the old one.
    QVERIFY(saved.readAll().contains("\"Light\""));

    // Lets the stub go on; only now does it read the sketch, after the export has been written.
    QFile::remove(hold);
    waitForUploadEnd();
    qunsetenv("ZINTO_STUB_IDE_SKETCH");
    QFile read(seen);
    QVERIFY(read.open(QIODevice::ReadOnly));
    // Byte for byte the sketch of the click, so the export wrote into its own folder and left the
    // upload's alone.
    QCOMPARE(read.readAll(), programmed);
}

// TMPDIR naming a folder that does not exist: the messages name it, and
// only Program needs the temporary folder.
void TestZintoWindow::missingTemporaryFolder()
{
    const QByteArray temporary = qgetenv("TMPDIR");
    const QString missing = scratch.filePath("no such tmp");
    qputenv("TMPDIR", QFile::encodeName(missing));
    // Services of its own, so that this window's messages are not mixed with those of the test's
    // regular window. Declared first and therefore destroyed last.
    FakeWindowServices services;
    ZintoWindow broken(nullptr, &services);
    // Put back as soon as the window is built, as the folder is made then; nothing else in this
    // process should meet the missing path.
    qputenv("TMPDIR", temporary);
    QCOMPARE(services.messages.size(), 2); // this and the missing bridge
    // The system's reason follows in parentheses and is not compared, since its wording depends on
    // the machine.
    QVERIFY2(services.messages[0].startsWith("Error. Could not create a temporary folder for the Arduino sketch in "
                                             + missing + " ("),
             qPrintable(services.messages[0]));
    services.messages.clear();

    services.ports = {leonardo("ttyACM0")};
    broken.findChild<QPushButton *>("pushButtonProgram")->click();
    // Program reports the folder it cannot write to, even with a board present, and goes no
    // further: no process is started.
    QCOMPARE(services.messages.size(), 1);
    QVERIFY2(services.messages[0].startsWith("Error. Could not write the Arduino sketch into the temporary folder "
                                             + missing + ": "),
             qPrintable(services.messages[0]));
    QVERIFY(!broken.programJob().process());

    const QString target = scratch.filePath("sketch target");
    QDir().mkpath(target);
    services.dialogDirectory = target;
    services.dialogChoice = target;
    broken.findChild<QAction *>("actionArduino")->trigger();
    // Still the one message from Program: saving the sketch elsewhere adds none, as it writes
    // straight into the chosen folder.
    QCOMPARE(services.messages.size(), 1);
    QVERIFY(QFile::exists(target + "/zinto-sketch/zinto-sketch.ino"));
    // Closed before it is destroyed, in the same order as in cleanup.
    broken.close();
}

// Makes a full QApplication, which the widgets need; a guiless main would not do here.
QTEST_MAIN(TestZintoWindow)
#include "tst_window.moc"
