#include "codegen.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <lo/lo.h>
#include <unistd.h>

// The generated receivers in the real music programs: sclang runs the
// SuperCollider code, pd the vanilla patch, while real OSC datagrams arrive
// on port 9876 as the bridge sends them.
class TestReceiversLive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void supercollider();
    void pureData();

private:
    QTemporaryDir dir;
};

namespace {

const char readyMarker[] = "READY";
const int startTimeout = 60000;
const int valuesTimeout = 10000;
// Time for any stray output after the expected lines.
const int settleTime = 300;

// One module of each shape: one float, one boolean, a name with a blank,
// three and nine values.
const struct
{
    int connector;
    const char *module;
    const char *name;
    int channels;
} used[] = {
    {1, "Sound Sensor", "A0-Sound", 1},
    {5, "Button", "D2-Button", 1},
    {7, "Ultrasonic Ranger", "D4-US_Ranger", 1},
    {12, "3-Axis Digital Accelerometer (1.5g)", "I2C-Accelerometer", 3},
    {14, "IMU 9DOF", "I2C-IMU", 9},
    {16, "GPS", "UART-GPS", 3},
};

// Distinct values that both programs print the same way: never whole
// numbers (sclang would print "2.0", pd "2") and exact as 32-bit floats.
float value(int position, int channel)
{
    return float(position) + float(2 * channel + 1) / 16;
}

void selectUsed(Codegen &codegen)
{
    for (QString &assignment : codegen.assignments)
        assignment = QStringLiteral("No Device");
    for (const auto &entry : used)
        codegen.assignments[entry.connector - 1] = QString::fromLatin1(entry.module);
}

void send(const QString &address, int values, int position)
{
    lo_address target = lo_address_new("127.0.0.1", "9876");
    lo_message message = lo_message_new();
    for (int i = 0; i < values; ++i)
        lo_message_add_float(message, value(position, i));
    lo_send_message(target, address.toUtf8().constData(), message);
    lo_message_free(message);
    lo_address_free(target);
}

// Addresses that no receiver routes, then every used connector's values.
void sendAll()
{
    send(QStringLiteral("/zinto/A1-Light"), 1, 90);
    send(QStringLiteral("/other/A0-Sound"), 1, 91);
    int position = 0;
    for (const auto &entry : used)
        send(QStringLiteral("/zinto/") + entry.name, entry.channels, position++);
}

int valueCount()
{
    int count = 0;
    for (const auto &entry : used)
        count += entry.channels;
    return count;
}

bool writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

// Runs a receiver program and collects its output lines after the line
// that starts with the ready marker. The program is killed at the end.
class Peer
{
public:
    Peer(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
    {
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
    }
    ~Peer()
    {
        process.kill();
        process.waitForFinished();
    }

    bool waitForReady()
    {
        return waitFor([this] { return readyLine >= 0; }, startTimeout);
    }

    // Waits until `count` lines match `pattern` after the ready line, then
    // briefly for strays, and returns the matching lines.
    QStringList linesAfterReady(const QRegularExpression &pattern, int count)
    {
        waitFor([&] { return matching(pattern).size() >= count; }, valuesTimeout);
        waitFor([] { return false; }, settleTime);
        return matching(pattern);
    }

    QString output() const { return lines.join('\n'); }

private:
    template <typename Condition>
    bool waitFor(Condition condition, int milliseconds)
    {
        QDeadlineTimer deadline(milliseconds);
        while (!condition()) {
            if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
                return false;
            process.waitForReadyRead(50);
            read();
        }
        return true;
    }

    void read()
    {
        while (process.canReadLine()) {
            const QString line = QString::fromUtf8(process.readLine()).chopped(1);
            if (readyLine < 0 && line.startsWith(readyMarker))
                readyLine = lines.size();
            lines << line;
        }
    }

    QStringList matching(const QRegularExpression &pattern) const
    {
        if (readyLine < 0)
            return {};
        return lines.mid(readyLine + 1).filter(pattern);
    }

    QProcess process;
    QStringList lines;
    int readyLine = -1;
};

} // namespace

void TestReceiversLive::initTestCase()
{
    QVERIFY(dir.isValid());
}

void TestReceiversLive::supercollider()
{
    const QString sclang = QStandardPaths::findExecutable(QStringLiteral("sclang"));
    if (sclang.isEmpty())
        QSKIP("sclang (SuperCollider) is not installed; the SuperCollider receiver is not run");

    Codegen codegen;
    selectUsed(codegen);
    // The harness announces readiness and ends sclang even if this test dies.
    const QString script = dir.filePath(QStringLiteral("receiver.scd"));
    const QString harness = QStringLiteral("\"%1\".postln;\nAppClock.sched(120, { 0.exit });\n").arg(readyMarker);
    QVERIFY(writeFile(script, codegen.makeSupercollider(9876) + harness));

    // sclang writes its configuration under the home directory.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), dir.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (geteuid() == 0)
        environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));

    Peer peer(sclang, {script}, environment);
    QVERIFY2(peer.waitForReady(), qPrintable(peer.output()));
    sendAll();

    QStringList expected;
    int position = 0;
    for (const auto &entry : used) {
        QString line;
        for (int i = 0; i < entry.channels; ++i)
            line += QString::number(value(position, i)) + ' ';
        expected << line;
        ++position;
    }
    // Every line that the responders post ends with a blank.
    const QStringList posted = peer.linesAfterReady(QRegularExpression(QStringLiteral(" $")), expected.size());
    QVERIFY2(posted == expected, qPrintable(peer.output()));
}

void TestReceiversLive::pureData()
{
    const QString pd = QStandardPaths::findExecutable(QStringLiteral("pd"));
    if (pd.isEmpty())
        QSKIP("pd (Pure Data) is not installed; the Pd vanilla receiver is not run");

    Codegen codegen;
    selectUsed(codegen);
    const QString generated = dir.filePath(QStringLiteral("receiver.pd"));
    {
        QFile file(generated);
        QVERIFY(file.open(QIODevice::WriteOnly));
        codegen.makePdVanillaFile(9876, &file);
    }
    QFile file(generated);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString patch = QString::fromUtf8(file.readAll());

    // A copy with a [print N<object>] on every number box, a ready line and
    // a quit after two minutes in case this test dies.
    QList<int> numberBoxes;
    int objects = 0;
    for (const QString &record : patch.split('\n')) {
        if (!record.startsWith(QLatin1String("#X ")) || record.startsWith(QLatin1String("#X connect")))
            continue;
        if (record.startsWith(QLatin1String("#X floatatom")))
            numberBoxes << objects;
        ++objects;
    }
    QCOMPARE(numberBoxes.size(), valueCount());
    for (int box : numberBoxes) {
        patch += QStringLiteral("#X obj 400 20 print N%1;\n#X connect %1 0 %2 0;\n").arg(box).arg(objects);
        ++objects;
    }
    patch += QStringLiteral("#X obj 500 20 loadbang;\n#X obj 500 50 print %1;\n#X connect %2 0 %3 0;\n")
                 .arg(readyMarker)
                 .arg(objects)
                 .arg(objects + 1);
    patch += QStringLiteral("#X obj 500 80 delay 120000;\n#X msg 500 110 \\; pd quit;\n"
                            "#X connect %1 0 %2 0;\n#X connect %2 0 %3 0;\n")
                 .arg(objects)
                 .arg(objects + 2)
                 .arg(objects + 3);
    const QString copy = dir.filePath(QStringLiteral("receiver-printing.pd"));
    QVERIFY(writeFile(copy, patch));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), dir.path());
    Peer peer(pd, {"-nogui", "-noprefs", "-noaudio", "-nomidi", "-stderr", "-open", copy}, environment);
    QVERIFY2(peer.waitForReady(), qPrintable(peer.output()));
    sendAll();

    // The number boxes stand in the patch in the order of the connectors and
    // their channels.
    QStringList expected;
    int box = 0;
    int position = 0;
    for (const auto &entry : used) {
        for (int i = 0; i < entry.channels; ++i)
            expected << QStringLiteral("N%1: %2").arg(numberBoxes[box++]).arg(value(position, i));
        ++position;
    }
    QStringList printed = peer.linesAfterReady(QRegularExpression(QStringLiteral("^N\\d+: ")), expected.size());
    // [unpack] sends its outlets from right to left.
    printed.sort();
    expected.sort();
    QVERIFY2(printed == expected, qPrintable(peer.output()));
}

QTEST_GUILESS_MAIN(TestReceiversLive)
#include "tst_receivers_live.moc"
