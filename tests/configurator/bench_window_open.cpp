#include "fakewindowservices.h"
#include "peakmemory.h"
#include "setup.h"
#include "setupfiles.h"
#include "zintowindow.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// The largest set-up the window opens (just under 1 MiB, nearly all of it
// conditioning entries) and one forty times larger that it refuses: how long
// each takes and how much the process's peak memory grows. Prints figures,
// checks only that the first opens and the second is refused.
class BenchWindowOpen : public QObject
{
    Q_OBJECT

private slots:
    void largestAndOversized();
};

namespace {

// A set-up whose conditioning has this many connector-name entries.
QByteArray setupWith(int entries)
{
    QJsonObject connectors;
    for (int i = 0; i < entries; ++i)
        connectors.insert(QStringLiteral("UART-N%1").arg(i), QJsonObject{{"onChange", true}});
    Setup setup;
    setup.setModule("A0", "Sound Sensor");
    setup.conditioning = QJsonObject{{"connectors", connectors}};
    return setup.toJson();
}

} // namespace

void BenchWindowOpen::largestAndOversized()
{
    QTemporaryDir scratch;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, scratch.filePath("settings"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch.filePath("config")));
    // The largest entry count that stays within the limit.
    int entries = 1000;
    while (setupWith(entries * 2).size() <= Setup::maxFileSize)
        entries *= 2;
    for (int step = entries / 2; step > 0; step /= 2)
        if (setupWith(entries + step).size() <= Setup::maxFileSize)
            entries += step;
    const QString largest = scratch.filePath("largest.zinto");
    QFile file(largest);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(setupWith(entries));
    file.close();
    const QString oversized = scratch.filePath("oversized.zinto");
    QFile big(oversized);
    QVERIFY(big.open(QIODevice::WriteOnly));
    QVERIFY(big.resize(40 * Setup::maxFileSize));
    big.close();

    FakeWindowServices fake;
    ZintoWindow window(nullptr, &fake);
    fake.messages.clear(); // the missing bridge
    const qint64 before = peakKb();
    QElapsedTimer clock;
    clock.start();
    QVERIFY(window.setupFiles()->open(largest));
    const qint64 opened = clock.elapsed();
    const qint64 grown = peakKb() - before;
    clock.restart();
    QVERIFY(!window.setupFiles()->open(oversized));
    const qint64 refused = clock.elapsed();
    qInfo("%lld-byte set-up with %d conditioning entries opened in %lld ms, peak memory grew by %lld kB; "
          "%lld-byte one refused in %lld ms",
          QFileInfo(largest).size(), entries, opened, grown, QFileInfo(oversized).size(), refused);
    window.close();
}

QTEST_MAIN(BenchWindowOpen)
#include "bench_window_open.moc"
