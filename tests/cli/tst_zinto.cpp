/*
 * Runs the command-line program ZINTO_COMMAND as a child process and checks its exit status, its
 * two output streams and the files it leaves. initTestCase() writes small set-up files into one
 * scratch folder, and the later tests read them by name through path(). zinto() runs a command to
 * its end and returns a Run; the signal test drives its own QProcess, because it has to act while
 * the command is still busy. Upload tests take their environment from uploadEnvironment(), which
 * puts a stub in place of the Arduino IDE; the stub reports back through files in a home folder
 * made for each row. The expected statuses are 0 for success, 1 for work that failed, 2 for a
 * wrong command line and 128 plus the signal number for a stopped upload.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>

namespace {

// What one run of the command gave.
struct Run
{
    // Stays -1 when the command does not start, does not finish in time or crashes. No table row
    // expects -1, so such a run fails the status comparison.
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Compared as the whole last line of standard error, after "zinto: ", so the text has to stay on
// one line.
const QString noBoard =
    "No Arduino Leonardo detected. Please plug it into the USB connector and hit \"Program\" again.";
// Compared character by character, the space at the end included: program() strips the newline and
// nothing else.
const QString noIde = "Plesase set path of the Arduino IDE with \"Settings - Arduino Path ...\". ZINTOprog needs a "
                      "current version of the Arduino IDE. You can download the Arduino IDE from "
                      "https://www.arduino.cc/en/software ";

// The uploads' temporary folder, under a name that bash would mangle unquoted.
const QString temporaryFolder = "tmp $odd `name`";

// A process that was killed may linger as a zombie until its parent (for an
// orphan, init) reaps it: that counts as gone.
bool processGone(const QByteArray &pid)
{
    // Linux drops the /proc entry once a process is reaped, so a failed open means it is gone.
    QFile stat("/proc/" + pid + "/stat");
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    // An empty read, when the process goes between open and read, does not count as "Z" and gives
    // false; the caller retries, and the next open then fails.
    const QByteArray text = stat.readAll();
    // The state letter follows the command name, which stands in parentheses and may itself hold
    // spaces or parentheses. Searching for the last ')' copes with that: in "12 (a) b) Z 1" it is
    // the one after b, and two characters on stands Z.
    return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
}

} // namespace

// Qt Test runs the private slots as tests, initTestCase() first, and feeds each one from the slot
// of the same name ending in _data. The helpers are under plain private so that they are not taken
// for tests.
class TestZinto : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void invocations_data();
    void invocations();
    void generateWritesEveryReceiver();
    void generateOneOfSeveralBoards();
    void program_data();
    void program();
    void programStopsOnSignal_data();
    void programStopsOnSignal();

private:
    // Takes relative names: QTemporaryDir::filePath() refuses an absolute path. Table arguments
    // such as /dev/zero therefore carry no '@' and bypass this.
    QString path(const QString &name) const { return scratch.filePath(name); }
    void writeFile(const QString &name, const QByteArray &contents);
    QProcessEnvironment uploadEnvironment(const QTemporaryDir &home, bool withStub);
    Run zinto(const QStringList &arguments, const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

    // Shared by all tests of the object and removed with it, so tests that write here use output
    // names of their own.
    QTemporaryDir scratch;
};

// A failed QVERIFY returns from this helper alone, though the test is still marked as failed. The
// file is flushed and closed when it goes out of scope, so a command started afterwards sees the
// full contents.
void TestZinto::writeFile(const QString &name, const QByteArray &contents)
{
    QFile file(path(name));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}

// Blocks until the command ends. Output is kept even for a crash, but not for a run that hits the
// time limit.
Run TestZinto::zinto(const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(ZINTO_COMMAND, arguments);
    Run run;
    // False on a failed start as well as after 60 seconds. Returning destroys the QProcess, which
    // kills a command that is still running.
    if (!process.waitForFinished(60000))
        return run;
    // exitCode() means something only after a normal exit, so a crash is mapped to -1.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

void TestZinto::initTestCase()
{
    QVERIFY(scratch.isValid());
    // The first destination has port 9000, the number the receivers rows look for; 9876 is there
    // to show that the second is not picked. D2 and I2C1 also serve the checks on the generated
    // sketch.
    writeFile("class.zinto", R"json({"format":"zinto-setup","version":1,
        "connectors":{"A0":"Sound Sensor","D2":"Button","I2C1":"3-Axis Digital Accelerometer (1.5g)"},
        "destinations":["192.168.1.20:9000","127.0.0.1:9876"]})json");
    // Two modules of one kind on different I2C connectors, which program has to refuse.
    writeFile("twice.zinto", R"json({"format":"zinto-setup","version":1,
        "connectors":{"I2C1":"IMU 9DOF","I2C3":"IMU 9DOF"}})json");
    writeFile("unknown.zinto", R"json({"format":"zinto-setup","version":1,"connectors":{"A0":"Theremin"}})json");
    // Without "connectors" a set-up is still valid: generate is expected to accept it with status
    // 0.
    writeFile("empty.zinto", R"json({"format":"zinto-setup","version":1})json");
    writeFile("newer.zinto", R"json({"format":"zinto-setup","version":7})json");
    // The second format holds several boards, and so the commands that build one sketch need
    // --board. The files above with version 1 must remain readable.
    writeFile("two.zinto", R"json({"format":"zinto-setup","version":2,"boards":[
        {"name":"left","connectors":{"A0":"Sound Sensor"}},
        {"name":"right","connectors":{"D2":"Button"},"port":"ttyACM7"}]})json");
    writeFile("badlabel.json", R"json({"connectors":{"Z9":{}}})json");
    // Nothing ever writes to this FIFO. A command that opened it for reading in the ordinary way
    // would block until the time limit in zinto() and come back with status -1.
    QCOMPARE(::mkfifo(QFile::encodeName(path("fifo.json")).constData(), 0600), 0);
}

// The two text columns are checked differently: err must match in full, while out need only occur
// somewhere in the output. An empty out therefore proves nothing for a row with status 0; for
// other rows invocations() demands empty standard output.
void TestZinto::invocations_data()
{
    QTest::addColumn<QStringList>("arguments"); // "@NAME" stands for the scratch file NAME
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");           // what standard output must hold
    QTest::addColumn<QString>("err");           // standard error, exactly ("@" for the scratch folder)

    const QString seeHelp = " (see zinto --help)\n";
    QTest::newRow("no command") << QStringList{} << 2 << "" << "zinto: no command given" + seeHelp;
    QTest::newRow("unknown command") << QStringList{"upload"} << 2 << "" << "zinto: unknown command \"upload\"" + seeHelp;
    QTest::newRow("help") << QStringList{"--help"} << 0 << "zinto receivers SETUP --max|--pd|--pd-extended|--sc [FILE]" << "";
    QTest::newRow("help of a command") << QStringList{"generate", "--help"} << 0 << "zinto generate SETUP OUTDIR" << "";
    // Stops after the major number, so that a new minor version does not break the row.
    QTest::newRow("version") << QStringList{"--version"} << 0 << "zinto 1." << "";
    QTest::newRow("modules") << QStringList{"modules"} << 0
                             << "analog\tSound Sensor\n" << "";
    // The expected text spans two neighbouring lines, so it also fixes the order: the uart modules
    // follow directly after the i2c module IMU 9DOF.
    QTest::newRow("modules lists every kind") << QStringList{"modules"} << 0
                                              << "i2c\tIMU 9DOF\nuart\tGPS\n" << "";
    QTest::newRow("modules takes no argument") << QStringList{"modules", "all"} << 2 << ""
                                               << "zinto: modules: unexpected argument \"all\"" + seeHelp;
    QTest::newRow("generate for no module at all") << QStringList{"generate", "@empty.zinto", "@empty"} << 0 << ""
                                                   << "";
    QTest::newRow("generate without folder") << QStringList{"generate", "@class.zinto"} << 2 << ""
                                             << "zinto: generate: OUTDIR missing" + seeHelp;
    QTest::newRow("generate without anything") << QStringList{"generate"} << 2 << ""
                                               << "zinto: generate: SETUP OUTDIR missing" + seeHelp;
    QTest::newRow("generate from a missing file") << QStringList{"generate", "@none.zinto", "@out"} << 1 << ""
                                                  << "zinto: Cannot read @/none.zinto: No such file or directory.\n";
    QTest::newRow("generate from an unknown module") << QStringList{"generate", "@unknown.zinto", "@out"} << 1 << ""
        << "zinto: @/unknown.zinto names an unknown module \"Theremin\" on A0.\n";
    QTest::newRow("generate from a newer format") << QStringList{"generate", "@newer.zinto", "@out"} << 1 << ""
        << "zinto: @/newer.zinto comes from a newer ZINTO (set-up format 7); this one reads format 2.\n";
    // /proc allows no new folders, not even for root, so this fails whichever user runs the test.
    QTest::newRow("generate into a folder that cannot be") << QStringList{"generate", "@class.zinto", "/proc/zinto"}
        << 1 << "" << "zinto: Cannot create the folder /proc/zinto.\n";
    QTest::newRow("receivers for SuperCollider on the first destination's port")
        << QStringList{"receivers", "@class.zinto", "--sc"} << 0
        << "    }, address, recvPort: 9000)\n" << "";
    QTest::newRow("receivers for Pd") << QStringList{"receivers", "@class.zinto", "--pd"} << 0
                                      << "#X obj 20 20 netreceive -u -b 9000;\n" << "";
    QTest::newRow("receivers for Pd-extended") << QStringList{"receivers", "@class.zinto", "--pd-extended"} << 0
                                               << "#X obj 20 20 dumpOSC 9000;\n" << "";
    // The option stands before SETUP here and after it in the other receivers rows: both orders
    // must work.
    QTest::newRow("receivers for Max") << QStringList{"receivers", "--max", "@class.zinto"} << 0
                                       << "\"text\": \"udpreceive 9000\"" << "";
    QTest::newRow("receivers into a file") << QStringList{"receivers", "@class.zinto", "--sc", "@out.scd"} << 0 << ""
                                           << "";
    // The folder "no" is not created by any test; the command must report that instead of making
    // it.
    QTest::newRow("receivers into a missing folder")
        << QStringList{"receivers", "@class.zinto", "--sc", "@no/out.scd"} << 1 << ""
        << "zinto: Cannot write @/no/out.scd: No such file or directory.\n";
    QTest::newRow("receivers of no kind") << QStringList{"receivers", "@class.zinto"} << 2 << ""
        << "zinto: receivers: choose one of --max, --pd, --pd-extended and --sc" + seeHelp;
    QTest::newRow("receivers of two kinds") << QStringList{"receivers", "@class.zinto", "--pd", "--sc"} << 2 << ""
        << "zinto: receivers: choose one of --max, --pd, --pd-extended and --sc" + seeHelp;
    QTest::newRow("receivers of an unknown kind") << QStringList{"receivers", "@class.zinto", "--csound"} << 2 << ""
        << "zinto: receivers: Unknown option 'csound'." + seeHelp;
    QTest::newRow("receivers with a file too many")
        << QStringList{"receivers", "@class.zinto", "--sc", "@a.scd", "@b.scd"} << 2 << ""
        << "zinto: receivers: unexpected argument \"@/b.scd\"" + seeHelp;
    QTest::newRow("help names csv") << QStringList{"--help"} << 0 << "zinto csv RECORDING [--conditioning FILE]" << "";
    QTest::newRow("csv without recording") << QStringList{"csv"} << 2 << ""
                                           << "zinto: csv: RECORDING missing" + seeHelp;
    QTest::newRow("csv of a set-up") << QStringList{"csv", "@class.zinto"} << 1 << ""
                                     << "zinto: @/class.zinto is not a recording\n";
    // The recording is the same unsuitable file as in the row above, yet the error expected is
    // about the conditioning file, so that file has to be checked first.
    QTest::newRow("csv with a bad conditioning file")
        << QStringList{"csv", "@class.zinto", "--conditioning", "@badlabel.json"} << 1 << ""
        << "zinto: @/badlabel.json: connectors.Z9: not a connector label (A0, I2C2, ...) or connector name "
           "(A0-Sound, I2C-IMU, ...)\n";
    // Read as the bridge reads --config: never for ever, never blocking.
    QTest::newRow("csv with a device as conditioning file")
        << QStringList{"csv", "@class.zinto", "--conditioning", "/dev/zero"} << 1 << ""
        << "zinto: cannot read /dev/zero: not a regular file\n";
    QTest::newRow("csv with a FIFO as conditioning file")
        << QStringList{"csv", "@class.zinto", "--conditioning", "@fifo.json"} << 1 << ""
        << "zinto: cannot read @/fifo.json: not a regular file\n";
    QTest::newRow("program without set-up") << QStringList{"program", "--port", "ttyACM0"} << 2 << ""
                                            << "zinto: program: SETUP missing" + seeHelp;
    QTest::newRow("program without port value") << QStringList{"program", "@class.zinto", "--port"} << 2 << ""
        << "zinto: program: Missing value after '--port'." + seeHelp;
    // One message serves both a missing --board and a name the set-up does not have. Both count as
    // a wrong command line, status 2.
    const QString chooseBoard = "zinto: the set-up has several boards (left, right): choose one with --board NAME";
    QTest::newRow("generate of several boards without --board") << QStringList{"generate", "@two.zinto", "@two"} << 2
                                                                << "" << chooseBoard + seeHelp;
    QTest::newRow("generate of a board not in the set-up")
        << QStringList{"generate", "@two.zinto", "@two", "--board", "middle"} << 2 << "" << chooseBoard + seeHelp;
    QTest::newRow("program of several boards without --board") << QStringList{"program", "@two.zinto"} << 2 << ""
                                                               << chooseBoard + seeHelp;
    QTest::newRow("receivers of several boards") << QStringList{"receivers", "@two.zinto", "--sc"} << 0
                                                 << "/zinto/right/D2-Button" << "";
    // No stub IDE is set up for this row and the duplicate message must be all of standard error,
    // so the check has to come before the IDE is needed.
    QTest::newRow("program refuses an I2C module twice") << QStringList{"program", "@twice.zinto", "--port", "ttyACM0"}
        << 1 << "" << "zinto: Duplicate I2C modules. Please only attach one sensor module of a kind to the I2C slots.\n";
}

void TestZinto::invocations()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    for (QString &argument : arguments) {
        // "@out.scd" becomes the scratch folder's path followed by /out.scd; arguments without '@'
        // pass unchanged.
        if (argument.startsWith('@'))
            argument = path(argument.mid(1));
    }
    const Run run = zinto(arguments);
    // Standard error is compared before the status, so a failing row shows the command's own
    // message. "@/none.zinto" turns into the full scratch path, as the command prints it.
    QCOMPARE(QString::fromUtf8(run.err), QString(err).replace("@/", scratch.path() + '/'));
    QCOMPARE(run.status, status);
    QVERIFY2(run.out.contains(out.toUtf8()), run.out.constData());
    // A command that fails must leave standard output empty, so that nothing partial reaches a
    // pipe or a redirected file.
    if (status != 0)
        QCOMPARE(run.out, QByteArray());
}

// generate writes what receivers prints, for the same set-up, and the
// sketch for the set-up's selection.
void TestZinto::generateWritesEveryReceiver()
{
    // Neither of the two levels exists yet, so generate has to create the parent folder too.
    const QString out = path("generated/deeper");
    QCOMPARE(zinto({"generate", path("class.zinto"), out}).status, 0);
    const QList<QPair<QString, QString>> receivers{
        {"receiver.scd", "--sc"}, {"receiver.pd", "--pd"}, {"receiver-extended.pd", "--pd-extended"},
        {"receiver.maxpat", "--max"}};
    for (const auto &receiver : receivers) {
        QFile file(QDir(out).filePath(receiver.first));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(receiver.first));
        const Run printed = zinto({"receivers", path("class.zinto"), receiver.second});
        QCOMPARE(printed.status, 0);
        QCOMPARE(file.readAll(), printed.out);
    }
    QFile sketch(QDir(out).filePath("zinto-sketch/zinto-sketch.ino"));
    QVERIFY(sketch.open(QIODevice::ReadOnly));
    const QByteArray code = sketch.readAll();
    QVERIFY(code.contains("namespace ConA0"));
    QVERIFY(code.contains("namespace ConI2C1"));
    // A1 is not in class.zinto; connectors without a module must get no namespace in the sketch.
    QVERIFY(!code.contains("namespace ConA1"));
    QVERIFY(QFile::exists(QDir(out).filePath("zinto-sketch/Zinto.cpp")));
    // Once more over the first: the same result, no complaint.
    QCOMPARE(zinto({"generate", path("class.zinto"), out}).err, QByteArray());
}

// The board named by --board: its sketch, with its name; the receivers
// cover both boards.
void TestZinto::generateOneOfSeveralBoards()
{
    const QString out = path("right");
    const Run run = zinto({"generate", path("two.zinto"), out, "--board", "right"});
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.status, 0);
    QFile sketch(QDir(out).filePath("zinto-sketch/zinto-sketch.ino"));
    QVERIFY(sketch.open(QIODevice::ReadOnly));
    const QByteArray code = sketch.readAll();
    // The name has to reach the sketch because the receivers tell the boards apart by it, as in
    // /zinto/right/D2-Button.
    QVERIFY(code.contains("Zinto.nameBoard(\"right\");"));
    QVERIFY(code.contains("namespace ConD2"));
    QVERIFY(!code.contains("namespace ConA0"));
    QFile receiver(QDir(out).filePath("receiver.scd"));
    QVERIFY(receiver.open(QIODevice::ReadOnly));
    const QByteArray code2 = receiver.readAll();
    QVERIFY(code2.contains("/zinto/left/A0-Sound") && code2.contains("/zinto/right/D2-Button"));
}

void TestZinto::program_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("ide");      // "stub" or "missing"
    QTest::addColumn<QString>("ideExit");  // for the stub
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("port");     // what reached the IDE, empty when it never ran
    QTest::addColumn<QString>("lastLine"); // of standard output, or standard error when failed

    QTest::newRow("success") << QStringList{"--port", "ttyACM0"} << "stub" << "0" << 0 << "/dev/ttyACM0" << "done!";
    QTest::newRow("port given as a path") << QStringList{"--port", "/dev/ttyUSB1"} << "stub" << "0" << 0
                                          << "/dev/ttyUSB1" << "done!";
    QTest::newRow("IDE fails") << QStringList{"--port", "ttyACM0"} << "stub" << "3" << 1 << "/dev/ttyACM0"
                               << "zinto: Upload failed: the Arduino IDE exited with code 3.";
    QTest::newRow("IDE crashes") << QStringList{"--port", "ttyACM0"} << "stub" << "crash" << 1 << "/dev/ttyACM0"
                                 << "zinto: Upload failed: the Arduino IDE crashed.";
    // The setting still holds a path here, but no file was copied there. An empty port column
    // tells program() that the IDE must not have run.
    QTest::newRow("no IDE") << QStringList{"--port", "ttyACM0"} << "missing" << "0" << 1 << "" << "zinto: " + noIde;
    // This machine has no board plugged in.
    QTest::newRow("no board") << QStringList{} << "stub" << "0" << 1 << "" << "zinto: " + noBoard;
}

// The upload as the window runs it: the stub IDE in place of the Arduino
// IDE, found through the window's "Arduino Path" setting.
void TestZinto::program()
{
    QFETCH(QStringList, options);
    QFETCH(QString, ide);
    QFETCH(QString, ideExit);
    QFETCH(int, status);
    QFETCH(QString, port);
    QFETCH(QString, lastLine);

    // A fresh home for each row keeps the record of an earlier upload from passing for this one's.
    QTemporaryDir home;
    const QString stub = home.filePath("ide/arduino");
    const QString temporary = home.filePath(temporaryFolder);
    QProcessEnvironment environment = uploadEnvironment(home, ide == "stub");
    environment.insert("ZINTO_STUB_IDE_EXIT", ideExit);
    const Run run = zinto(QStringList{"program", path("class.zinto")} + options, environment);

    QCOMPARE(run.status, status);
    QByteArray shown = status == 0 ? run.out : run.err;
    QVERIFY(shown.endsWith('\n'));
    shown.chop(1);
    // With the final newline chopped, the text after the last remaining one is the last line:
    // "compiling\ndone!" gives "done!". For a single line lastIndexOf() is -1, and mid(0) takes
    // the whole text.
    QCOMPARE(QString::fromUtf8(shown.mid(shown.lastIndexOf('\n') + 1)), lastLine);
    QFile record(home.filePath("record"));
    if (port.isEmpty()) {
        QVERIFY(!record.exists());
        QCOMPARE(run.out, QByteArray());
    } else {
        QVERIFY(run.out.startsWith("executing...\ncompiling"));
        // The IDE's output must arrive complete even when the upload fails; "done!" may follow
        // only on success.
        QVERIFY(run.out.endsWith("zero byte\n" + QByteArray(status == 0 ? "done!\n" : "")));
        QVERIFY(record.open(QIODevice::ReadOnly));
        // The stub separates its arguments with NUL bytes, so paths with spaces stay whole. Entry
        // 0 is the program as it was started and entry 5 the port. value() gives an empty array
        // for a missing entry, which fails the comparison instead of reading out of range.
        const QList<QByteArray> arguments = record.readAll().split('\0');
        QCOMPARE(arguments.value(0), QFile::encodeName(stub));
        QCOMPARE(arguments.value(5), QFile::encodeName(port));
        // The sketch of the set-up's selection reached the IDE.
        QFile uploaded(home.filePath("uploaded.ino"));
        QVERIFY(uploaded.open(QIODevice::ReadOnly));
        QVERIFY(uploaded.readAll().contains("namespace ConD2"));
    }
    // The temporary sketch folder is gone with the command.
    QCOMPARE(QDir(temporary).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// A home for one upload: the stub IDE (if wanted) stored as the window's
// "Arduino Path", and a temporary folder.
QProcessEnvironment TestZinto::uploadEnvironment(const QTemporaryDir &home, bool withStub)
{
    const QString config = home.filePath("config");
    const QString stub = home.filePath("ide/arduino");
    QDir().mkpath(home.filePath(temporaryFolder));
    QDir().mkpath(home.filePath("ide"));
    // QFile::copy() carries the permissions over, so the copy can be executed like the stub
    // itself.
    if (withStub)
        QFile::copy(ZINTO_STUB_IDE, stub);
    // setPath() affects only QSettings objects made after it, so it has to come before the next
    // line. The temporary object there writes its value to disk when it is destroyed, at the end
    // of the statement and before the command starts.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
    QSettings("org.zinto", "ZINTOprog").setValue("Arduino Path", stub);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points the command, a separate process, at the settings just written; setPath() holds for
    // the test process alone.
    environment.insert("XDG_CONFIG_HOME", config);
    // Qt takes its temporary path from TMPDIR on Unix, so the sketch folder lands where the tests
    // can look for leftovers.
    environment.insert("TMPDIR", home.filePath(temporaryFolder));
    environment.insert("ZINTO_STUB_IDE_RECORD", home.filePath("record"));
    environment.insert("ZINTO_STUB_IDE_SKETCH", home.filePath("uploaded.ino"));
    return environment;
}

// SIGTERM can be handled by the command, SIGKILL cannot, so the two rows cover an orderly stop and
// a sudden end.
void TestZinto::programStopsOnSignal_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGKILL") << SIGKILL;
}

// Stopped during the upload: the IDE is stopped too, with the child it
// started that ignores SIGTERM (as a busy JVM may). On SIGTERM (or Ctrl+C)
// the command says so and removes its temporary sketch folder; on SIGKILL it
// can do neither, the IDE still goes, and the next run removes the folder.
void TestZinto::programStopsOnSignal()
{
    QFETCH(int, signal);
    QTemporaryDir home;
    QProcessEnvironment environment = uploadEnvironment(home, true);
    const QString hold = home.filePath("hold");
    // Creates an empty file and closes it at once. Its existence is what keeps the stub running,
    // so it must be there before the command starts.
    QFile(hold).open(QIODevice::WriteOnly);
    environment.insert("ZINTO_STUB_IDE_HOLD", hold);
    QFile pids(home.filePath("pids"));
    environment.insert("ZINTO_STUB_IDE_CHILD", pids.fileName());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(ZINTO_COMMAND, {"program", path("class.zinto"), "--port", "ttyACM0"});
    // The record shows that the stub is running; a signal sent earlier could hit the command
    // before there is an IDE to stop.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(home.filePath("record")), 20000);
    QByteArray out; // the IDE's output is passed on while it runs
    // Each read returns only what is new, so the pieces are added up: "compi" and "ling" may come
    // in separate reads.
    QTRY_VERIFY((out += process.readAllStandardOutput()).contains("compiling"));
    QVERIFY(pids.open(QIODevice::ReadOnly));
    const QList<QByteArray> ideAndChild = pids.readAll().trimmed().split(' ');
    QCOMPARE(ideAndChild.size(), 2);

    ::kill(process.processId(), signal);
    QVERIFY(process.waitForFinished(10000));
    // Polled, because the processes may take a moment to go after the command has ended. This must
    // come before the hold file is removed, or the stub could end by itself and hide that it was
    // not stopped.
    for (const QByteArray &pid : ideAndChild)
        QTRY_VERIFY_WITH_TIMEOUT(processGone(pid), 5000);
    QFile::remove(hold); // lets a stub that outlived the command end
    const QDir temporary(home.filePath(temporaryFolder));
    if (signal == SIGKILL) {
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        // Exactly one sketch folder is left behind, which gives the next run something to clear.
        QCOMPARE(temporary.entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 1);
        environment.remove("ZINTO_STUB_IDE_CHILD");
        // This run can finish because the hold file is gone by now, although its variable is still
        // set. It has to remove the old sketch folder as well as its own.
        QCOMPARE(zinto({"program", path("class.zinto"), "--port", "ttyACM0"}, environment).status, 0);
    } else {
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        // The shell's convention for a signal: SIGTERM is 15, so the status is 143. The normal
        // exit checked above shows that the command caught the signal and ended by itself.
        QCOMPARE(process.exitCode(), 128 + signal);
        QCOMPARE(process.readAllStandardError(), QByteArray("zinto: Upload stopped.\n"));
    }
    // Holds for both rows: after SIGTERM the stopped command has tidied up, after SIGKILL the run
    // that followed it.
    QCOMPARE(temporary.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// Makes a QCoreApplication rather than a GUI one, so the tests run without a display.
QTEST_GUILESS_MAIN(TestZinto)
#include "tst_zinto.moc"
