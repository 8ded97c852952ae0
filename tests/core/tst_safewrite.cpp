#include "safewrite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <csignal>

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
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

QStringList TestSafeWrite::entries() const
{
    return QDir(dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

void TestSafeWrite::init()
{
    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());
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
    QCOMPARE(entries(), (QStringList{"folder", "target"}));
    QVERIFY(QFileInfo(dir->filePath("folder")).isDir());
}

// A write the disk takes only in part (here: beyond the file size limit),
// with far less than a buffer's worth of data: only an unbuffered write
// sees the failure before the file replaces the old one.
void TestSafeWrite::failedWriteLeavesTheOldFile()
{
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 100;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    const bool written = writeWholeFile(dir->filePath("target"), QByteArray(1000, 'x'), &error);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    QVERIFY(!written);
    QVERIFY(!error.isEmpty());
    QCOMPARE(contents("target"), QByteArray("old contents, longer than the new ones"));
    QCOMPARE(entries(), QStringList{"target"});
}

QTEST_GUILESS_MAIN(TestSafeWrite)
#include "tst_safewrite.moc"
