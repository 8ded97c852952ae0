#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

// The ZINTOprog program itself, offscreen: what happens around the window
// (signals, a second start) rather than in it.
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
    QStringList temporaryFolders() { return QDir(tmp).entryList({"ZINTOprog-*"}, QDir::Dirs); }

    std::unique_ptr<QTemporaryDir> scratch;
    QString tmp;
    QList<QProcess *> programs;
};

void TestProgram::init()
{
    scratch.reset(new QTemporaryDir);
    QVERIFY(scratch->isValid());
    tmp = scratch->filePath("tmp");
    QVERIFY(QDir().mkpath(tmp));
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
    program->setProcessChannelMode(QProcess::ForwardedErrorChannel);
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
    QTRY_COMPARE_WITH_TIMEOUT(temporaryFolders().size(), 1, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(tmp + "/" + temporaryFolders().first() + "/zinto-sketch/Zinto.h"), 10000);
    if (!handed.isEmpty()) {
        const QString setup = scratch->filePath("newer.zinto");
        QFile file(setup);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(handed);
        file.close();
        QProcess *second = start({setup});
        QVERIFY(second->waitForFinished(20000));
        QCOMPARE(second->exitCode(), 0);
        QTest::qWait(1000);
        QCOMPARE(program->state(), QProcess::Running);
    }
    ::kill(program->processId(), signal);
    QVERIFY(program->waitForFinished(20000));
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
    QTRY_COMPARE_WITH_TIMEOUT(temporaryFolders().size(), 1, 20000);
    QProcess *second = start({setup});
    QVERIFY(second->waitForFinished(20000));
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(temporaryFolders().size(), 1);
    const QString settings = scratch->filePath("config/org.zinto/ZINTOprog.conf");
    QTRY_COMPARE_WITH_TIMEOUT(QSettings(settings, QSettings::IniFormat).value("Last Set-up").toString(), setup,
                              10000);
}

// SIGKILL leaves the sketch folder behind (the bridge ends by itself); the
// next ZINTOprog removes it and keeps its own.
void TestProgram::nextStartRemovesFolderOfKilledWindow()
{
    QProcess *killed = start();
    QTRY_COMPARE_WITH_TIMEOUT(temporaryFolders().size(), 1, 20000);
    const QString left = temporaryFolders().first();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(tmp + "/" + left + "/zinto-sketch/Zinto.h"), 10000);
    killed->kill();
    QVERIFY(killed->waitForFinished(10000));
    QCOMPARE(temporaryFolders(), QStringList{left});

    start();
    QTRY_VERIFY_WITH_TIMEOUT(temporaryFolders().size() == 1 && temporaryFolders().first() != left, 20000);
}

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
