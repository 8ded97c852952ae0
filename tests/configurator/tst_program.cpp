#include <QDeadlineTimer>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <functional>

// The ZINTOprog program itself, offscreen: what happens around the window
// (signals, a second start) rather than in it. Every wait draws on one budget
// per test function, so that a slow machine waits longer but the sum stays
// within the test's time limit in CMake.
class TestProgram : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void signalRemovesSketchFolder_data();
    void signalRemovesSketchFolder();
    void secondStartHandsOverItsFile();
    void nextStartRemovesFolderOfKilledWindow();

private:
    // Starts ZINTOprog with the arguments; waits for its temporary folder.
    QProcess *start(const QStringList &arguments = {});
    // Where program i's standard error goes (and its bridge's): never to the
    // test's own, whose pipe CTest waits on.
    QString errorLog(int i) const { return scratch->filePath(QStringLiteral("stderr-%1.log").arg(i)); }
    QStringList temporaryFolders() { return QDir(tmp).entryList({"ZINTOprog-*"}, QDir::Dirs); }
    // Waits until condition holds or the budget is spent.
    bool waitFor(const std::function<bool()> &condition) { return QTest::qWaitFor(condition, left()); }
    bool finishes(QProcess *program) { return program->waitForFinished(left()); }
    int left() const { return int(std::max<qint64>(budget.remainingTime(), 1)); }

    static constexpr int budgetPerFunction = 60000; // ms; seven runs in the 600 s that CMake allows
    QDeadlineTimer budget;
    std::unique_ptr<QTemporaryDir> scratch;
    QString tmp;
    QList<QProcess *> programs;
};

void TestProgram::init()
{
    budget.setRemainingTime(budgetPerFunction);
    scratch.reset(new QTemporaryDir);
    QVERIFY(scratch->isValid());
    tmp = scratch->filePath("tmp");
    QVERIFY(QDir().mkpath(tmp));
    // The program removes leftovers only where others cannot replace them:
    // a private tmp whatever the caller's umask.
    QVERIFY(QFile::setPermissions(tmp, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QVERIFY(QDir().mkpath(scratch->filePath("runtime")));
    QFile::setPermissions(scratch->filePath("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                            | QFileDevice::ExeOwner);
}

void TestProgram::cleanup()
{
    for (QProcess *program : programs) {
        program->kill();
        program->waitForFinished();
    }
    if (QTest::currentTestFailed())
        for (int i = 0; i < programs.size(); ++i) {
            QFile log(errorLog(i));
            if (log.open(QIODevice::ReadOnly))
                qWarning().noquote() << "standard error of program" << i << ":\n" << log.readAll();
        }
    qDeleteAll(programs);
    programs.clear();
}

QProcess *TestProgram::start(const QStringList &arguments)
{
    auto *program = new QProcess;
    programs.append(program);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("TMPDIR", tmp);
    environment.insert("XDG_RUNTIME_DIR", scratch->filePath("runtime"));
    environment.insert("XDG_CONFIG_HOME", scratch->filePath("config"));
    program->setProcessEnvironment(environment);
    program->setStandardErrorFile(errorLog(programs.size() - 1));
    program->start(ZINTO_PROGRAM, arguments);
    return program;
}

void TestProgram::signalRemovesSketchFolder_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<QByteArray>("handed"); // a set-up handed over by a second start first; empty: none
    QTest::newRow("SIGTERM") << SIGTERM << QByteArray();
    QTest::newRow("SIGINT (Ctrl+C)") << SIGINT << QByteArray();
    // The hand-over ends in a message box: the signal comes in its event loop.
    QTest::newRow("SIGTERM during a message box") << SIGTERM << QByteArray(R"({"format":"zinto-setup","version":99})");
}

void TestProgram::signalRemovesSketchFolder()
{
    QFETCH(int, signal);
    QFETCH(QByteArray, handed);
    QProcess *program = start();
    QVERIFY(waitFor([&] { return temporaryFolders().size() == 1; }));
    QVERIFY(waitFor([&] { return QFile::exists(tmp + "/" + temporaryFolders().first() + "/zinto-sketch/Zinto.h"); }));
    if (!handed.isEmpty()) {
        const QString setup = scratch->filePath("newer.zinto");
        QFile file(setup);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(handed);
        file.close();
        QProcess *second = start({setup});
        QVERIFY(finishes(second));
        QCOMPARE(second->exitCode(), 0);
        QTest::qWait(1000);
        QCOMPARE(program->state(), QProcess::Running);
    }
    ::kill(program->processId(), signal);
    QVERIFY(finishes(program));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 0);
    QCOMPARE(temporaryFolders(), QStringList());
}

// The second ZINTOprog ends at once; the first opens the file it was given.
void TestProgram::secondStartHandsOverItsFile()
{
    const QString setup = scratch->filePath("handed.zinto");
    QFile file(setup);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"format":"zinto-setup","version":1,"connectors":{"A0":"Sound Sensor"}})");
    file.close();

    QProcess *first = start();
    QVERIFY(waitFor([&] { return temporaryFolders().size() == 1; }));
    QProcess *second = start({setup});
    QVERIFY(finishes(second));
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(temporaryFolders().size(), 1);
    const QString settings = scratch->filePath("config/org.zinto/ZINTOprog.conf");
    QVERIFY(waitFor([&] { return QSettings(settings, QSettings::IniFormat).value("Last Set-up").toString() == setup; }));
}

// SIGKILL leaves the sketch folder behind (the bridge ends by itself); the
// next ZINTOprog removes it and keeps its own.
void TestProgram::nextStartRemovesFolderOfKilledWindow()
{
    QProcess *killed = start();
    QVERIFY(waitFor([&] { return temporaryFolders().size() == 1; }));
    const QString left = temporaryFolders().first();
    QVERIFY(waitFor([&] { return QFile::exists(tmp + "/" + left + "/zinto-sketch/Zinto.h"); }));
    killed->kill();
    QVERIFY(finishes(killed));
    QCOMPARE(temporaryFolders(), QStringList{left});

    start();
    QVERIFY(waitFor([&] { return temporaryFolders().size() == 1 && temporaryFolders().first() != left; }));
}

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
