#include "sketchfolder.h"

#include <QFile>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

class TestSketchFolder : public QObject
{
    Q_OBJECT

private slots:
    void templatesThatDoNotFit();
};

// A disk that takes only part of the templates (a file size limit here):
// the folder says which copy failed, and no sketch is written beside
// templates the IDE could not compile with.
void TestSketchFolder::templatesThatDoNotFit()
{
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 100;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    SketchFolder folder;
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY(folder.temporaryDir()->isValid());
    QString error;
    QVERIFY(!folder.ready(&error));
    QVERIFY2(error.startsWith("could not copy accelerometer.h to "), qPrintable(error));
    QString writeError;
    QVERIFY(!folder.writeSketch("void setup() {}\n", &writeError));
    QCOMPARE(writeError, error);
    QVERIFY(!QFile::exists(folder.path() + "/" + SketchFolder::sketchFile()));
}

QTEST_GUILESS_MAIN(TestSketchFolder)
#include "tst_sketchfolder.moc"
