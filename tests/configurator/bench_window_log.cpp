#include "fakewindowservices.h"
#include "peakmemory.h"
#include "zintowindow.h"

#include <QAction>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QtTest>

// An IDE that prints half a million lines (a tenth under the sanitizers) through Program's log: how long
// until "done!" shows, and how much the process's peak memory grows. Prints
// figures, checks only that the end of the output is shown.
class BenchWindowLog : public QObject
{
    Q_OBJECT

private slots:
    void manyLines();
};

void BenchWindowLog::manyLines()
{
    const int lines = ZINTO_LOG_LINES;
    QTemporaryDir scratch;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, scratch.filePath("settings"));
    qputenv("ZINTO_STUB_IDE_RECORD", QFile::encodeName(scratch.filePath("runs")));
    qputenv("ZINTO_STUB_IDE_LINES", QByteArray::number(lines));
    const QString ide = scratch.filePath("arduino");
    QVERIFY(QFile::copy(ZINTO_STUB_IDE, ide));

    FakeWindowServices fake;
    fake.ports = {{0x2341, 0x8036, "ttyACM0"}};
    fake.dialogDirectory = scratch.path();
    fake.dialogChoice = "arduino";
    ZintoWindow window(nullptr, &fake);
    window.findChild<QAction *>("actionPath")->trigger();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const qint64 before = peakKb();
    QElapsedTimer clock;
    clock.start();
    window.findChild<QPushButton *>("pushButtonProgram")->click();
    QTRY_COMPARE_WITH_TIMEOUT(window.findChild<QProgressBar *>("progressBar")->maximum(), 100, 600000);
    const qint64 elapsed = clock.elapsed();
    const QStringList shown = window.findChild<QTextBrowser *>("textBrowser")->toPlainText().split('\n');
    QVERIFY(shown.contains(QString("line %1").arg(lines)));
    qInfo("%d lines of IDE output: \"done!\" after %lld ms, %d lines kept, peak memory grew by %lld kB", lines,
          elapsed, int(shown.size()), peakKb() - before);
    window.close();
}

QTEST_MAIN(BenchWindowLog)
#include "bench_window_log.moc"
