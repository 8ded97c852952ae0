/*
 * Triggers the window's export and help actions and compares what reaches the clipboard, the disk,
 * the status bar and the message list with the output of a separate generator. init() gives each
 * test a new window, fake services, reference generator and empty scratch directory, and cleanup()
 * takes them down. The fake stands in for dialogs, questions and the browser: its answers are set
 * before an action is triggered, and what the window asked of it is read afterwards. select()
 * fills the window's boxes and the reference together, so it runs before any reference text is
 * made from that selection.
 */
#include "codegen.h"
#include "fakewindowservices.h"
#include "setupfiles.h"
#include "zintowindow.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSplashScreen>
#include <QTemporaryDir>
#include <QStatusBar>
#include <QTabBar>
#include <QtTest>

#include <memory>

#include <sys/mount.h>
#include <unistd.h>

namespace {

// A selection made in the window, and the generator slot each box feeds.
struct Choice
{
    // Index into Codegen::assignments, counted from 0: A0 is 0 and D4 is 6.
    int slot;
    const char *box;
    const char *module;
};
// The "5 connectors" expected in the status texts is the number of entries here. The same module
// stands on A0 and A1, so the exports also have to cope with a repeated module.
const Choice selection[] = {
    {0, "comboBoxA0", "Sound Sensor"},
    {1, "comboBoxA1", "Sound Sensor"},
    {6, "comboBoxD4", "Ultrasonic Ranger"},
    {11, "comboBoxI2C1", "IMU 9DOF"},
    {15, "comboBoxUART", "GPS"},
};

// A file that cannot be opened and an empty file both give an empty array, so pdExports() checks
// that there is content before it compares two results.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The Export and Help menus: what the window hands its generator and where
// the output goes. The generated texts themselves are the generator tests' concern.
class TestWindowExport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void clipboardExports();
    void exportsCoverEveryBoard();
    void pdExports_data();
    void pdExports();
    void sketchExport();
    void sketchReplaceAsks();
    void fullDisk_data();
    void fullDisk();
    void cancelledDialogs_data();
    void cancelledDialogs();
    void failures_data();
    void failures();
    void documentation();
    void documentationWithoutBrowser();
    void about();

private:
    void select();
    // The argument is the action's object name. findChild() returns null for an unknown name and
    // the result is used unchecked, so a renamed action stops the test here.
    void trigger(const QString &action) { window->findChild<QAction *>(action)->trigger(); }
    QString status() const { return window->statusBar()->currentMessage(); }

    // Renewed for each test and each data row, because several tests count the directory's entries
    // or expect it to be empty.
    std::unique_ptr<QTemporaryDir> scratch;
    FakeWindowServices *fake = nullptr;
    ZintoWindow *window = nullptr;
    // A generator of its own holding the same selection as the window's.
    Codegen *reference = nullptr;
};

// Qt Test calls this before every test function and again for every data row, so nothing carries
// over from one row to the next.
void TestWindowExport::init()
{
    scratch.reset(new QTemporaryDir);
    QVERIFY(scratch->isValid());
    fake = new FakeWindowServices;
    window = new ZintoWindow(nullptr, fake);
    // Building the window leaves a message in the fake. Without this the tests that expect no
    // message, or exactly one, would count it too.
    fake->messages.clear(); // the missing bridge
    reference = new Codegen;
    // select() sets only five slots. The others have to read as unselected, like the window's
    // untouched boxes, or the whole-text comparisons would differ.
    for (QString &assignment : reference->assignments)
        assignment = "No Device";
}

// The window is deleted before the fake whose pointer it was given, and the scratch directory goes
// last, once nothing here works in it any more.
void TestWindowExport::cleanup()
{
    delete reference;
    window->close();
    delete window;
    delete fake;
    scratch.reset();
}

// Makes one selection in two places, once through the boxes as a user would and once straight in
// the reference, so that both generators should give the same text.
void TestWindowExport::select()
{
    for (const Choice &choice : selection) {
        // setCurrentText() on a box that is not editable leaves the choice alone when no item has
        // that text, so the names in the table must match the items exactly.
        window->findChild<QComboBox *>(choice.box)->setCurrentText(choice.module);
        reference->assignments[choice.slot] = choice.module;
    }
}

void TestWindowExport::clipboardExports()
{
    select();
    const QString max = reference->makePatcher(9876);
    const QString supercollider = reference->makeSupercollider(9876);
    // Two empty or two equal texts would let the clipboard comparisons below pass without showing
    // which export ran.
    QVERIFY(!max.isEmpty() && !supercollider.isEmpty() && max != supercollider);

    QClipboard *clipboard = QGuiApplication::clipboard();
    // Known other content, so the first comparison passes only if the action really replaced the
    // clipboard.
    clipboard->setText("earlier content");
    trigger("actionClipboard");
    QCOMPARE(clipboard->text(), max);
    QCOMPARE(status(), QString("Max patch copied: 5 connectors"));
    trigger("actionSupercollider");
    QCOMPARE(clipboard->text(), supercollider);
    QCOMPARE(status(), QString("SuperCollider code copied: 5 connectors"));
    // Back to the first format, to show that making the SuperCollider text in between has not
    // changed what the Max export gives.
    trigger("actionClipboard");
    QCOMPARE(clipboard->text(), max);
    QVERIFY(fake->messages.isEmpty());
}

// The receivers listen to every board of the set-up, under its name,
// whichever board's tab is in view.
void TestWindowExport::exportsCoverEveryBoard()
{
    Setup boards;
    // The set-up starts with one board at index 0, which is renamed. The added one gets index 1,
    // as the setModule() calls below rely on.
    QVERIFY(boards.renameBoard(0, "left", nullptr) && boards.addBoard("right", nullptr));
    boards.setModule(0, "A0", "Sound Sensor");
    boards.setModule(1, "D2", "Button");
    const QString path = scratch->filePath("two.zinto");
    QVERIFY(boards.save(path, nullptr));
    QVERIFY(window->setupFiles()->open(path));
    // The numbers here are one above the slot index used in assignments: A0 is slot 0 there and 1
    // here.
    Selection left{{1, Modules().moduleForName("Sound Sensor")}};
    Selection right{{5, Modules().moduleForName("Button")}};
    reference->setReceiverBoards({{"left", left}, {"right", right}});

    trigger("actionSupercollider");
    const QString supercollider = QGuiApplication::clipboard()->text();
    QCOMPARE(supercollider, reference->makeSupercollider(9876));
    QVERIFY(supercollider.contains("/zinto/left/A0-Sound") && supercollider.contains("/zinto/right/D2-Button"));
    QCOMPARE(status(), QString("SuperCollider code copied: 2 connectors on 2 boards"));
    // Only the tab changes. The reference still holds both boards, so an export of just the board
    // in view would fail the comparison.
    window->findChild<QTabBar *>("boardTabs")->setCurrentIndex(1);
    trigger("actionClipboard");
    QCOMPARE(QGuiApplication::clipboard()->text(), reference->makePatcher(9876));
}

void TestWindowExport::pdExports_data()
{
    // "typed" is the name given in the dialog and "written" the file that must result: "patch"
    // becomes "patch.pd", while "live.pd" stays as it is.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("caption");
    const QString extended = "Save PureData patch";
    const QString vanilla = "Save Pd patch (vanilla)";
    QTest::newRow("extended, suffix added") << "actionSavePd" << "patch" << "patch.pd" << true << extended;
    QTest::newRow("extended, nothing selected") << "actionSavePd" << "empty.pd" << "empty.pd" << false << extended;
    QTest::newRow("vanilla, suffix added") << "actionSavePdVanilla" << "patch" << "patch.pd" << true << vanilla;
    QTest::newRow("vanilla, own suffix kept") << "actionSavePdVanilla" << "live.pd" << "live.pd" << true << vanilla;
}

void TestWindowExport::pdExports()
{
    QFETCH(QString, action);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(bool, selected);
    QFETCH(QString, caption);
    if (selected)
        select();
    // An earlier, longer file of that name is replaced as a whole.
    QFile earlier(scratch->filePath(written));
    // If the export wrote over the start of these 100000 bytes without cutting the file, the
    // remaining x's would show in the comparison with the expected patch.
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write(QByteArray(100000, 'x'));
    earlier.close();
    QFile expected(scratch->filePath("expected"));
    QVERIFY(expected.open(QIODevice::WriteOnly));
    if (action == "actionSavePd")
        reference->makePdFile(9876, &expected);
    else
        reference->makePdVanillaFile(9876, &expected);
    // Closing flushes the buffered text. The file is read again below through a second QFile,
    // which would otherwise miss what is still in the buffer.
    expected.close();

    // The fake joins these two: the directory is the one the dialog shows and the choice is the
    // name typed there.
    fake->dialogDirectory = scratch->path();
    fake->dialogChoice = typed;
    trigger(action);

    QCOMPARE(fake->dialogCaption, caption);
    QCOMPARE(fake->dialogStartDirectory, QDir::homePath());
    QCOMPARE(fake->dialogFileMode, QFileDialog::AnyFile);
    QCOMPARE(fake->dialogAcceptMode, QFileDialog::AcceptSave);
    QCOMPARE(fake->dialogOptions, QFileDialog::Options(QFileDialog::DontUseNativeDialog));
    QCOMPARE(fake->dialogDefaultSuffix, QString("pd"));
    QVERIFY(fake->messages.isEmpty());
    const QByteArray patch = readAll(scratch->filePath(written));
    QVERIFY(!patch.isEmpty());
    QCOMPARE(patch, readAll(expected.fileName()));
    QCOMPARE(status(), "Pd patch saved: " + scratch->filePath(written));
    QVERIFY(!QFile::exists(scratch->filePath("patch")));
    // The two are "expected" and the written patch. Hidden files are counted as well, so a
    // leftover whose name begins with a dot would be noticed.
    QCOMPARE(QDir(scratch->path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary file left
}

void TestWindowExport::sketchExport()
{
    select();
    // Leaves the reference sketch in the generator's temporary directory, from where it is read
    // for the comparison at the end.
    QVERIFY(reference->generateCode());
    // The space in the folder name checks that the path comes through the save and the status text
    // unbroken.
    const QString target = scratch->filePath("my sketches");
    QVERIFY(QDir().mkpath(target));
    fake->dialogDirectory = scratch->path();
    fake->dialogChoice = target;
    trigger("actionArduino");

    QCOMPARE(fake->dialogCaption, QString("Save Arduino Code"));
    QCOMPARE(fake->dialogStartDirectory, QDir::homePath());
    QCOMPARE(fake->dialogFileMode, QFileDialog::Directory);
    QCOMPARE(fake->dialogOptions, QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    QVERIFY(fake->messages.isEmpty());
    QCOMPARE(status(), "Arduino sketch saved: " + target + "/zinto-sketch");
    const QDir copy(target + "/zinto-sketch");
    QCOMPARE(copy.entryList(QDir::Files).size(), 12);
    QCOMPARE(readAll(copy.filePath("zinto-sketch.ino")),
             readAll(reference->getTemporaryDir()->filePath("zinto-sketch/zinto-sketch.ino")));
    // The next file dialog starts where this one ended.
    fake->dialogChoice.clear();
    // The cleared choice cancels this dialog, but the fake still records where it started: in the
    // directory shown last time, not in the "my sketches" folder chosen there.
    trigger("actionOpen");
    QCOMPARE(fake->dialogStartDirectory, scratch->path());
}

// Saving again over a copy the user edited asks before replacing the edits;
// a copy that is still as saved is replaced without a question.
void TestWindowExport::sketchReplaceAsks()
{
    select();
    const QString target = scratch->path();
    const QString sketch = target + "/zinto-sketch/zinto-sketch.ino";
    fake->dialogDirectory = target;
    fake->dialogChoice = target;
    trigger("actionArduino");
    // The first save creates the folder and the second finds it unchanged, so neither may ask.
    trigger("actionArduino");
    QVERIFY(fake->questions.isEmpty());
    const QByteArray saved = readAll(sketch);

    QFile edited(sketch);
    QVERIFY(edited.open(QIODevice::Append));
    edited.write("// my change\n");
    edited.close();
    // The answer is set first because the question is put and answered while trigger() runs.
    fake->answers = {QMessageBox::No};
    trigger("actionArduino");
    QCOMPARE(fake->questions, QStringList{"The sketch in " + target + "/zinto-sketch differs from the one to be "
                                          "saved in: zinto-sketch.ino. Replace these files?"});
    QCOMPARE(readAll(sketch), saved + "// my change\n");

    fake->answers = {QMessageBox::Yes};
    trigger("actionArduino");
    // The fake keeps earlier questions: one from the save answered No and one from this save.
    QCOMPARE(fake->questions.size(), 2);
    QCOMPARE(readAll(sketch), saved);
    QVERIFY(fake->messages.isEmpty());
}

void TestWindowExport::fullDisk_data()
{
    // An empty "choice" marks the row whose target is the disk itself, a folder, instead of a file
    // on it.
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("message");
    QTest::newRow("Pd-extended") << "actionSavePd" << "patch.pd" << "Error. Could not write the Pd patch to ";
    QTest::newRow("Pd vanilla") << "actionSavePdVanilla" << "patch.pd" << "Error. Could not write the Pd patch to ";
    QTest::newRow("sketch") << "actionArduino" << "" << "Error. Could not save the Arduino sketch into ";
}

// On a full disk every export says so and leaves nothing behind: no empty
// patch, no half-written sketch folder. A small tmpfs is the full disk.
void TestWindowExport::fullDisk()
{
    QFETCH(QString, action);
    QFETCH(QString, choice);
    QFETCH(QString, message);
    const QString disk = scratch->filePath("disk");
    QVERIFY(QDir().mkpath(disk));
    // The user id is tested first, so mount() is tried only as root. A refused mount skips the row
    // as well.
    if (::geteuid() != 0 || ::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=64k") != 0)
        QSKIP("mounting a small tmpfs needs root");
    // Created only after the mount succeeded. It runs on every way out, a failed check included,
    // and so before cleanup() removes the directory beneath. MNT_DETACH lets the unmount go
    // through even while a file there is still open.
    const auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(disk).constData(), MNT_DETACH); });
    QFile filler(disk + "/filler");
    QVERIFY(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    // At most sixteen blocks of 4096 bytes fit into 64k. The flush is needed because QFile
    // buffers: write() alone can report success for bytes that the disk then refuses.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();

    select();
    // For a patch the dialog shows the disk and "patch.pd" is typed. For the sketch it shows the
    // scratch directory and the full path of the disk is chosen.
    fake->dialogDirectory = choice.isEmpty() ? scratch->path() : disk;
    fake->dialogChoice = choice.isEmpty() ? disk : choice;
    trigger(action);
    QCOMPARE(fake->messages.size(), 1);
    const QString path = choice.isEmpty() ? disk : disk + "/" + choice;
    // The text after the colon is the reason for the failure, which is not compared.
    QVERIFY2(fake->messages[0].startsWith(message + path + ": "), qPrintable(fake->messages[0]));
    QCOMPARE(QDir(disk).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"filler"});
}

void TestWindowExport::cancelledDialogs_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("Pd-extended") << "actionSavePd";
    QTest::newRow("Pd vanilla") << "actionSavePdVanilla";
    QTest::newRow("sketch") << "actionArduino";
}

void TestWindowExport::cancelledDialogs()
{
    QFETCH(QString, action);
    select();
    // dialogChoice stays empty in this test, which the fake takes as a cancelled dialog.
    fake->dialogDirectory = scratch->path();
    trigger(action);
    QVERIFY(!fake->dialogCaption.isEmpty()); // the dialog was asked
    QVERIFY(QDir(scratch->path()).isEmpty());
    QVERIFY(fake->messages.isEmpty());
}

void TestWindowExport::failures_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("message");
    // A directory where the file should go, a file where the folder should go.
    QTest::newRow("Pd-extended") << "actionSavePd" << "taken.pd" << "Error. Could not write the Pd patch to ";
    QTest::newRow("Pd vanilla") << "actionSavePdVanilla" << "taken.pd" << "Error. Could not write the Pd patch to ";
    QTest::newRow("sketch") << "actionArduino" << "target" << "Error. Could not save the Arduino sketch into ";
}

void TestWindowExport::failures()
{
    QFETCH(QString, action);
    QFETCH(QString, choice);
    QFETCH(QString, message);
    // Both obstacles are made in every row, and the row's choice decides which one the export
    // meets.
    QVERIFY(QDir().mkpath(scratch->filePath("taken.pd")));
    QVERIFY(QDir().mkpath(scratch->filePath("target")));
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(scratch->filePath("target/zinto-sketch")).open(QIODevice::WriteOnly);
    fake->dialogDirectory = scratch->path();
    fake->dialogChoice = choice;
    trigger(action);
    QCOMPARE(fake->messages.size(), 1);
    QVERIFY2(fake->messages[0].startsWith(message + scratch->filePath(choice)), qPrintable(fake->messages[0]));
    QVERIFY2(!status().contains("saved"), qPrintable(status()));
}

void TestWindowExport::documentation()
{
    trigger("actionDocumentation");
    // cleanPath() folds the "..": with the program in /opt/zinto/bin the guide is
    // /opt/zinto/Resources/guide/index.html. The URLs are compared as they stand, so an unfolded
    // path would not match.
    const QString guide = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../Resources/guide/index.html");
    QCOMPARE(fake->openedUrls, QList<QUrl>{QUrl::fromLocalFile(guide)});
    QVERIFY(fake->messages.isEmpty());
}

void TestWindowExport::documentationWithoutBrowser()
{
    fake->urlOpens = false;
    trigger("actionDocumentation");
    const QString guide = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../Resources/guide/index.html");
    QCOMPARE(fake->messages, QStringList{"No program was found to open the user guide. Please open it in a web "
                                         "browser: " + guide});
}

void TestWindowExport::about()
{
    trigger("actionAbout");
    trigger("actionAbout");
    QList<QSplashScreen *> splashes;
    // The splash screens are found among the application's top-level widgets, so the test needs no
    // access to them through the window.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *splash = qobject_cast<QSplashScreen *>(widget))
            splashes.append(splash);
    QCOMPARE(splashes.size(), 2);
    for (QSplashScreen *splash : splashes) {
        QVERIFY(splash->isVisible());
        QCOMPARE(splash->pixmap().size(), QSize(596, 417));
    }
    // QSplashScreen hides itself on a mouse press. Clicking one of two shows that each closes by
    // itself.
    QTest::mouseClick(splashes[0], Qt::LeftButton);
    QVERIFY(splashes[0]->isHidden());
    QVERIFY(splashes[1]->isVisible());
    qDeleteAll(splashes);
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestWindowExport)
#include "tst_window_export.moc"
