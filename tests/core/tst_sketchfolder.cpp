#include "filesizelimit.h"
#include "sketchfolder.h"

#include <QFile>
#include <QTest>

#include <memory>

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
    std::unique_ptr<SketchFolder> made;
    {
        FileSizeLimit limit(100);
        QVERIFY(limit.ok());
        made = std::make_unique<SketchFolder>();
    }
    SketchFolder &folder = *made;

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
