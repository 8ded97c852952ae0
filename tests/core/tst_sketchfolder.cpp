/*
 * Checks how SketchFolder copes with a disk that is too small and which old directories it clears
 * away. The second test is table driven: Qt Test calls it once for each row, and each row plants
 * one directory in a scratch folder that TMPDIR then names. A SketchFolder is made and destroyed
 * there, and what remains on disk is compared with the row.
 */
#include "filesizelimit.h"
#include "sketchfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <unistd.h>

class TestSketchFolder : public QObject
{
    Q_OBJECT

private slots:
    void templatesThatDoNotFit();
    void leftovers_data();
    void leftovers();
};

// A disk that takes only part of the templates (a file size limit here):
// the folder says which copy failed, and no sketch is written beside
// templates the IDE could not compile with.
void TestSketchFolder::templatesThatDoNotFit()
{
    // Declared outside the block so that the folder outlives the limit: the checks below run after
    // the limit object is gone and see the failure the folder remembers.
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
    // The same text as from ready(): the refusal repeats the failed copy and is no new write
    // error.
    QCOMPARE(writeError, error);
    QVERIFY(!QFile::exists(folder.path() + "/" + SketchFolder::sketchFile()));
}

void TestSketchFolder::leftovers_data()
{
    QTest::addColumn<QString>("entry"); // in the temporary folder
    QTest::addColumn<QString>("owner"); // "running", "ended", "pid reused", "another namespace" or "none"
    QTest::addColumn<QString>("kind");  // "directory", "link" (to a directory elsewhere) or "another user's"
    QTest::addColumn<bool>("kept");

    const QString prefix = QCoreApplication::applicationName() + "-";
    QTest::newRow("left by an ended program") << prefix + "Ab12cd" << "ended" << "directory" << false;
    QTest::newRow("its pid now another process's") << prefix + "XYZ789" << "pid reused" << "directory" << false;
    QTest::newRow("of a running program") << prefix + "runnin" << "running" << "directory" << true;
    QTest::newRow("of a process in another PID namespace") << prefix + "contnr" << "another namespace" << "directory"
                                                           << true;
    QTest::newRow("without a record") << prefix + "norecd" << "none" << "directory" << true;
    // Five characters follow the prefix here, six in the other rows, so the name alone must save
    // it although its owner has ended.
    QTest::newRow("another name form") << prefix + "Ab12c" << "ended" << "directory" << true;
    QTest::newRow("another program's") << "ZintoOSC-Ab12cd" << "ended" << "directory" << true;
    QTest::newRow("a link to a leftover") << prefix + "linked" << "ended" << "link" << true;
    QTest::newRow("another user's") << prefix + "others" << "ended" << "another user's" << true;
}

// A SketchFolder removes the temporary directories of its program that
// ended (SIGKILL, a crash) and nothing else.
void TestSketchFolder::leftovers()
{
    QFETCH(QString, entry);
    QFETCH(QString, owner);
    QFETCH(QString, kind);
    QFETCH(bool, kept);
    if (kind == "another user's" && ::geteuid() != 0)
        QSKIP("only root can give a folder to another user");

    // The record of this live process is the base; each kind of owner alters only the fields that
    // matter to it, and "running" uses it unchanged.
    QByteArray record = SketchFolder::processRecord(QCoreApplication::applicationPid());
    QList<QByteArray> fields = record.split(' ');
    QCOMPARE(fields.size(), 4);
    if (owner == "ended" || owner == "another namespace") {
        QProcess ended;
        ended.start("true", QStringList());
        QVERIFY(ended.waitForStarted());
        // Read between the two waits: processId() is 0 once QProcess has seen the process end.
        fields[2] = QByteArray::number(ended.processId());
        QVERIFY(ended.waitForFinished());
    }
    // The pid stays that of the ended process, so only the namespace field can keep this
    // directory.
    if (owner == "another namespace")
        fields[1] = "pid:[1]";
    // The pid is still alive but the last field is one off, say 501 for 500. That field carries
    // the record's newline, hence the trim and the new '\n'.
    if (owner == "pid reused")
        fields[3] = QByteArray::number(fields[3].trimmed().toLongLong() + 1) + '\n';
    record = owner == "none" ? QByteArray() : fields.join(' ');

    QTemporaryDir scratch;
    const QByteArray previous = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(scratch.path()));
    const QString place = scratch.filePath(entry);
    const QString directory = kind == "link" ? scratch.filePath("elsewhere") : place;
    QVERIFY(QDir().mkdir(directory));
    QFile::setPermissions(directory, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The file closes at the end of this block, so the record is on disk before the SketchFolder
    // looks.
    if (!record.isEmpty()) {
        QFile file(directory + "/" + SketchFolder::ownerFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(record);
    }
    if (kind == "link")
        QVERIFY(QFile::link(directory, place));
    if (kind == "another user's")
        QCOMPARE(::chown(QFile::encodeName(directory).constData(), 65534, 65534), 0);

    {
        SketchFolder folder;
        QVERIFY(folder.ready(nullptr));
    }
    qputenv("TMPDIR", previous);
    // For the link row this is the target elsewhere, which must survive as well as the link
    // itself.
    QCOMPARE(QFileInfo::exists(directory), kept);
    QCOMPARE(QFileInfo(place).isSymLink(), kind == "link");
    if (kept && !record.isEmpty())
        QVERIFY(QFile::exists(directory + "/" + SketchFolder::ownerFile));
    // Its own directory goes with the folder as ever.
    const int fixtures = kept ? 1 + (kind == "link") : 0;
    // The link row leaves 2 entries (link and target), other kept rows 1, removed rows 0; one more
    // would be the folder's own directory left behind.
    QCOMPARE(QDir(scratch.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), fixtures);
}

QTEST_GUILESS_MAIN(TestSketchFolder)
#include "tst_sketchfolder.moc"
