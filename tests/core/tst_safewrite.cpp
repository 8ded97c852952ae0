/*
 * Exercises writeWholeFile in a temporary folder and checks both what it returns and what it
 * leaves on disk. Qt Test runs init before each test, so each starts with a new folder holding one
 * 38-byte file, "target". The tests then write, and compare the file contents and the folder's
 * full listing, so a leftover helper file fails them as surely as wrong contents.
 */
#include "filesizelimit.h"
#include "safewrite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestSafeWrite : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void writesAndReplacesWhole();
    void refusesWhatItCannotReplace_data();
    void refusesWhatItCannotReplace();
    void failedWriteLeavesTheOldFile();

private:
    QByteArray contents(const QString &name) const;
    QStringList entries() const;

    QScopedPointer<QTemporaryDir> dir;
};

QByteArray TestSafeWrite::contents(const QString &name) const
{
    QFile file(dir->filePath(name));
    // The placeholder keeps a file that cannot be opened apart from an empty one; the check of
    // "empty" relies on that.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

QStringList TestSafeWrite::entries() const
{
    // Hidden entries are listed too, so a leftover under a dot name shows. Sorting by name fixes
    // the order for comparison.
    return QDir(dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

void TestSafeWrite::init()
{
    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());
    // Closed when init returns, so the old bytes are on disk before the test writes.
    QFile old(dir->filePath("target"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    QCOMPARE(old.write("old contents, longer than the new ones"), qint64(38));
}

void TestSafeWrite::writesAndReplacesWhole()
{
    QString error;
    QVERIFY(writeWholeFile(dir->filePath("new"), "fresh", &error));
    QVERIFY(writeWholeFile(dir->filePath("target"), "short", &error));
    QVERIFY(writeWholeFile(dir->filePath("empty"), QByteArray(), &error));
    QCOMPARE(contents("new"), QByteArray("fresh"));
    QCOMPARE(contents("target"), QByteArray("short"));
    QCOMPARE(contents("empty"), QByteArray());
    QCOMPARE(entries(), (QStringList{"empty", "new", "target"}));
    QVERIFY(error.isEmpty());
}

void TestSafeWrite::refusesWhatItCannotReplace_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("folder missing") << "missing/target";
    QTest::newRow("a folder in the way") << "folder";
}

void TestSafeWrite::refusesWhatItCannotReplace()
{
    QFETCH(QString, name);
    QVERIFY(QDir(dir->path()).mkdir("folder"));
    QString error;
    QVERIFY(!writeWholeFile(dir->filePath(name), "text", &error));
    QVERIFY(!error.isEmpty());
    // The missing folder has not been created on the way.
    QCOMPARE(entries(), (QStringList{"folder", "target"}));
    QVERIFY(QFileInfo(dir->filePath("folder")).isDir());
}

// A write the disk takes only in part (here: beyond the file size limit),
// with far less than a buffer's worth of data: only an unbuffered write
// sees the failure before the file replaces the old one.
void TestSafeWrite::failedWriteLeavesTheOldFile()
{
    QString error;
    bool written = true;
    {
        // The limit lives only in this block: 1000 bytes meet a limit of 100, and the checks run
        // after it is gone.
        FileSizeLimit limit(100);
        QVERIFY(limit.ok());
        written = writeWholeFile(dir->filePath("target"), QByteArray(1000, 'x'), &error);
    }

    QVERIFY(!written);
    QVERIFY(!error.isEmpty());
    QCOMPARE(contents("target"), QByteArray("old contents, longer than the new ones"));
    QCOMPARE(entries(), QStringList{"target"});
}

QTEST_GUILESS_MAIN(TestSafeWrite)
#include "tst_safewrite.moc"
