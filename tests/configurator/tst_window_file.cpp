/*
 * Drives set-up files through a ZintoWindow: saving and opening by menu action or through
 * setupFiles(), then checking the boxes, the title, the messages and the file on disk. init()
 * clears the settings and makes a new window with fake services for each test, while the scratch
 * directory is shared by the whole run. Settings are redirected into that directory once, before
 * the first window exists. Dialog choices and answers are placed in the fake before the action
 * that needs them.
 */
#include "boardtabs.h"
#include "fakewindowservices.h"
#include "setup.h"
#include "setupfiles.h"
#include "singleinstance.h"
#include "zintowindow.h"

#include <QAction>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

#include <sys/stat.h>

// The File menu: set-ups saved and opened through the window, the unsaved
// mark in the title, the question on closing, and bad files.
class TestWindowFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void roundTrip();
    void badFiles_data();
    void badFiles();
    void unsavedMarkAndClose();
    void handOverDuringQuestion();
    void adviceAtOpen_data();
    void adviceAtOpen();
    void dialogStartsWhereTheLastFileWas();

private:
    QComboBox *box(const char *name) { return window->findChild<QComboBox *>(name); }
    void trigger(const char *action) { window->findChild<QAction *>(action)->trigger(); }
    // Splits a full path into what the fake dialog shows and what is typed there:
    // /tmp/x/show.zinto becomes the directory /tmp/x and the name show.zinto.
    void choose(const QString &path)
    {
        fake->dialogDirectory = QFileInfo(path).path();
        fake->dialogChoice = QFileInfo(path).fileName();
    }

    QString log() { return window->findChild<QTextBrowser *>("textBrowser")->toPlainText(); }

    // One directory for all tests of the class, so files of earlier tests and rows are still
    // there. It also holds the redirected settings.
    QTemporaryDir scratch;
    FakeWindowServices *fake = nullptr;
    ZintoWindow *window = nullptr;
};

void TestWindowFile::initTestCase()
{
    QVERIFY(scratch.isValid());
    // Keeps the tests away from the settings of the user who runs them. It has to come before any
    // QSettings object is made, as setPath() does not affect existing ones.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, scratch.filePath("settings"));
}

void TestWindowFile::init()
{
    // Removes the recent files, the last set-up and the sample rate that an earlier test left,
    // before the new window can read them.
    QSettings("org.zinto", "ZINTOprog").clear();
    fake = new FakeWindowServices;
    window = new ZintoWindow(nullptr, fake);
    fake->messages.clear(); // the missing bridge
}

void TestWindowFile::cleanup()
{
    window->close();
    delete window;
    delete fake;
}

// Every field out through Save As and back through Open, with a field of a
// later version passing through untouched.
void TestWindowFile::roundTrip()
{
    box("comboBoxA0")->setCurrentText("Sound Sensor");
    box("comboBoxI2C2")->setCurrentText("IMU 9DOF");
    box("comboBoxUART")->setCurrentText("GPS");
    window->setupModel().setSampleRate(500);
    window->setupModel().setDestinations({"127.0.0.1:9000", "[::1]:9001"});
    window->setupModel().setConditioning(QJsonDocument::fromJson(R"({"connectors":{"A0":{"module":"Sound","maxRate":10}}})").object());
    // Taken before saving, as the measure for both the file and the window after it is opened
    // again.
    const Setup before = window->currentSetup();

    const QString path = scratch.filePath("show.zinto");
    // Chosen without a suffix, while the file is looked for as show.zinto, so this also checks
    // that the suffix is added.
    choose(scratch.filePath("show"));
    trigger("actionSaveAs");
    QVERIFY(fake->messages.isEmpty());
    QCOMPARE(window->windowTitle(), QString("show.zinto - ZINTOprog"));
    Setup saved;
    // Read by a separate Setup, so the check rests on the file and not on what the window still
    // holds in memory.
    QVERIFY(saved.load(path, nullptr));
    QVERIFY(saved == before);

    // A later version's field in the file.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QJsonObject document = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    document.insert("laterField", QJsonObject{{"kept", true}});
    // WriteOnly empties the file first, so the longer document replaces the old one instead of
    // mixing with it.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(document).toJson());
    file.close();

    // Emptying the window first makes sure that the values compared after Open come from the file.
    trigger("actionNew");
    QCOMPARE(box("comboBoxA0")->currentText(), QString("No Device"));
    QCOMPARE(window->currentSetup().board(window->boards()->current()).sampleRate, 100);
    // Kept for the next start.
    QCOMPARE(QSettings("org.zinto", "ZINTOprog").value("Sample Rate").toInt(), 100);
    QCOMPARE(window->windowTitle(), QString("ZINTOprog"));

    choose(path);
    trigger("actionOpen");
    QVERIFY(fake->messages.isEmpty());
    QVERIFY(window->currentSetup() == before);
    QCOMPARE(window->windowTitle(), QString("show.zinto - ZINTOprog"));
    QCOMPARE(window->findChild<QMenu *>("menuRecent")->actions().first()->text(), path);

    box("comboBoxA1")->setCurrentText("Light Sensor");
    // Save rewrites the whole file, so the unknown field survives only if it was kept from the
    // time the file was opened.
    trigger("actionSave");
    QVERIFY(file.open(QIODevice::ReadOnly));
    document = QJsonDocument::fromJson(file.readAll()).object();
    QCOMPARE(document.value("laterField").toObject().value("kept").toBool(), true);
    QCOMPARE(document.value("connectors").toObject().value("A1").toString(), QString("Light Sensor"));

    // The last set-up comes back in a new window.
    window->close();
    delete window;
    // Stored in the member again, so that cleanup() closes and deletes this window and not the one
    // already gone.
    window = new ZintoWindow(nullptr, fake);
    window->setupFiles()->restoreLast();
    QCOMPARE(box("comboBoxA1")->currentText(), QString("Light Sensor"));
    QCOMPARE(window->windowTitle(), QString("show.zinto - ZINTOprog"));
}

void TestWindowFile::badFiles_data()
{
    // Empty contents mean that no file is made, and the word "fifo" asks for a named pipe. Other
    // contents are written as they are.
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("said"); // part of the message
    QTest::newRow("not JSON") << QByteArray("A0=Sound Sensor\n") << "not a ZINTO set-up";
    QTest::newRow("other JSON") << QByteArray(R"({"format":"something else","version":1})") << "not a ZINTO set-up";
    QTest::newRow("unknown module")
        << QByteArray(R"({"format":"zinto-setup","version":1,"connectors":{"A0":"Theremin"}})") << "Theremin";
    QTest::newRow("newer format") << QByteArray(R"({"format":"zinto-setup","version":3})") << "newer";
    QTest::newRow("missing file") << QByteArray() << "Cannot read";
    // Refused as the bridge would refuse it, with its place.
    QTest::newRow("conditioning the bridge refuses")
        << QByteArray(R"({"format":"zinto-setup","version":1,"conditioning":{"connectors":{"A0":{"module":"Sound",)"
                      R"("channels":{"0":{"midi":{"channel":99,"controller":7}}}}}}})")
        << "connectors.A0.channels.0.midi.channel";
    // Refused unread: parsing it would hold the window for many seconds.
    QTest::newRow("larger than 1 MiB") << QByteArray(R"({"format":"zinto-setup","version":1,"x":")")
                                              + QByteArray(1 << 20, 'x') + QByteArray(R"("})")
                                       << "larger than a set-up can be (1 MiB)";
    // Opening it would wait for a writer for ever.
    QTest::newRow("FIFO") << QByteArray("fifo") << "not a regular file";
}

void TestWindowFile::badFiles()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, said);
    box("comboBoxD4")->setCurrentText("Button");
    // Taken after the edit, so a refused file must leave the unsaved choice in place as well as
    // the title that goes with it.
    const Setup before = window->currentSetup();
    const QString title = window->windowTitle();

    const QString path = scratch.filePath("bad.zinto");
    // The rows share this path. Without the removal the "missing file" row would find the previous
    // row's file, and mkfifo() fails when the name exists.
    QFile::remove(path);
    if (contents == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (!contents.isEmpty()) {
        // The QFile ends with this block, which flushes and closes it before the window opens the
        // path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    QVERIFY(!window->setupFiles()->open(path));
    QCOMPARE(fake->messages.size(), 1);
    QVERIFY2(fake->messages[0].contains(said, Qt::CaseInsensitive) && fake->messages[0].contains(path),
             qPrintable(fake->messages[0]));
    QVERIFY(window->currentSetup() == before);
    QCOMPARE(window->windowTitle(), title);
}

void TestWindowFile::unsavedMarkAndClose()
{
    // A window never shown would not be visible in any case, and the check after the cancelled
    // close would say nothing.
    window->show();
    const QString path = scratch.filePath("kept.zinto");
    choose(path);
    trigger("actionSaveAs");
    QCOMPARE(window->windowTitle(), QString("kept.zinto - ZINTOprog"));
    box("comboBoxA2")->setCurrentText("Light Sensor");
    QCOMPARE(window->windowTitle(), QString("*kept.zinto - ZINTOprog"));
    // The mark goes although two edits were made: it follows the difference from the saved set-up,
    // not the fact that something was touched.
    box("comboBoxA2")->setCurrentIndex(0); // back as saved
    QCOMPARE(window->windowTitle(), QString("kept.zinto - ZINTOprog"));

    box("comboBoxA2")->setCurrentText("Light Sensor");
    fake->answers = {QMessageBox::Cancel};
    // close() returns false when the window refuses the close event, here because the question was
    // cancelled.
    QVERIFY(!window->close());
    QCOMPARE(fake->questions, QStringList{path + " has unsaved changes. Save them?"});
    QVERIFY(window->isVisible());

    // The file already has a name, so the save goes to the same path, from which it is loaded
    // below.
    fake->answers = {QMessageBox::Save};
    QVERIFY(window->close());
    Setup saved;
    QVERIFY(saved.load(path, nullptr));
    QCOMPARE(saved.module("A2"), QString("Light Sensor"));
}

// A second start hands a file over while the first asks about unsaved
// changes: the question's event loop must not pull the hand-over's socket
// from under the code that answers it.
void TestWindowFile::handOverDuringQuestion()
{
    const QString path = scratch.filePath("handed.zinto");
    Setup handed;
    handed.setModule("A3", "Light Sensor");
    QVERIFY(handed.save(path, nullptr));
    SingleInstance first("tst_window_file.socket");
    QVERIFY(first.listen());
    // The window is the context object, so the connection ends with it and the lambda cannot run
    // on a deleted window.
    connect(&first, &SingleInstance::handedOver, window, [this](const QString &file) { window->setupFiles()->replaceWith(file); });
    // An unsaved change, without which the hand-over would replace the set-up with no question and
    // the case would not arise.
    box("comboBoxD4")->setCurrentText("Button");
    // Runs the event loop for 300 ms inside the question, as a real message box would, so pending
    // socket events and deferred deletions get their turn there.
    fake->whileAsking = [] { QTest::qWait(300); };

    QVERIFY(SingleInstance("tst_window_file.socket").handOver(path));
    // Polled, because the set-up changes only once the event loop has delivered the hand-over and
    // the question has been answered.
    QTRY_COMPARE(window->currentSetup().module("A3"), QString("Light Sensor"));
    QCOMPARE(fake->questions.size(), 1);
    QCOMPARE(window->windowTitle(), QString("handed.zinto - ZINTOprog"));
    // Lets late socket events run while the listener and the window still exist, so trouble from
    // them shows up in this test.
    QTest::qWait(100);
}

void TestWindowFile::adviceAtOpen_data()
{
    QTest::addColumn<QStringList>("modules"); // LABEL=MODULE
    QTest::addColumn<QString>("advice");      // in the log once
    QTest::newRow("the same I2C module twice")
        << QStringList{"I2C1=IMU 9DOF", "I2C3=IMU 9DOF"}
        << "Duplicate I2C modules. Please only attach one sensor module of a kind to the I2C slots.";
    QTest::newRow("a ranger that holds up the board")
        << QStringList{"D4=Ultrasonic Ranger"}
        << "The Ultrasonic Ranger on D4 waits for its echo and holds up the board for up to 30 ms once per "
           "measurement. Rangers on D2, D3, D7 or D8 do not.";
}

// As when the boxes come to hold it: once in the log, before Simulate or
// Program would refuse or slow it; no box.
void TestWindowFile::adviceAtOpen()
{
    QFETCH(QStringList, modules);
    QFETCH(QString, advice);
    Setup setup;
    // Cuts at the first equals sign: "D4=Ultrasonic Ranger" gives the label D4 and the module
    // Ultrasonic Ranger.
    for (const QString &assignment : modules)
        setup.setModule(assignment.section('=', 0, 0), assignment.section('=', 1));
    const QString path = scratch.filePath("advice.zinto");
    QVERIFY(setup.save(path, nullptr));
    QVERIFY(window->setupFiles()->open(path));
    // Exactly one, so advice repeated for each box filled while opening fails as surely as missing
    // advice.
    QCOMPARE(log().count(advice), 1);
    QVERIFY(fake->messages.isEmpty());
}

// A name typed with a folder of its own: the next dialog starts in that
// folder, not in the one the dialog showed.
void TestWindowFile::dialogStartsWhereTheLastFileWas()
{
    QVERIFY(QDir(scratch.path()).mkpath("takes"));
    fake->dialogDirectory = scratch.path();
    fake->dialogChoice = "takes/typed.zinto";
    trigger("actionSaveAs");
    QVERIFY(QFile::exists(scratch.filePath("takes/typed.zinto")));
    fake->dialogChoice.clear();
    // With the choice cleared the dialog is cancelled, and only its start directory is of
    // interest.
    trigger("actionOpen");
    // Compared as QDir and not as text, so a different spelling of the same directory, such as a
    // trailing slash, does not matter.
    QCOMPARE(QDir(fake->dialogStartDirectory), QDir(scratch.filePath("takes")));
}

QTEST_MAIN(TestWindowFile)
#include "tst_window_file.moc"
