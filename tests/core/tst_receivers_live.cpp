#include "codegen.h"
#include "livepeers.h"
#include "oscsender.h"

#include "oscaddress.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <lo/lo.h>

// The generated receivers in the real music programs: sclang runs the
// SuperCollider code, pd the vanilla patch, while real OSC datagrams arrive
// on port 9876 as the bridge sends them, for one unnamed board and for two
// named ones; sclang and pd take them in bundles too, from the bridge's own
// sender.
class TestReceiversLive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void supercollider_data();
    void supercollider();
    void pureData_data();
    void pureData();

private:
    QTemporaryDir dir;
};

namespace {

struct Used
{
    const char *board; // empty: the unnamed board
    int connector;
    const char *module;
    const char *name;
    int channels;
};

// One unnamed board with one module of each shape: one float, one boolean,
// a name with a blank, three and nine values.
const QVector<Used> oneBoard{
    {"", 1, "Sound Sensor", "A0-Sound", 1},
    {"", 5, "Button", "D2-Button", 1},
    {"", 7, "Ultrasonic Ranger", "D4-US_Ranger", 1},
    {"", 12, "3-Axis Digital Accelerometer (1.5g)", "I2C-Accelerometer", 3},
    {"", 14, "IMU 9DOF", "I2C-IMU", 9},
    {"", 16, "GPS", "UART-GPS", 3},
};

// Two named boards, the same connector and module on both.
const QVector<Used> twoBoards{
    {"left", 1, "Sound Sensor", "A0-Sound", 1},
    {"left", 12, "3-Axis Digital Accelerometer (1.5g)", "I2C-Accelerometer", 3},
    {"right", 1, "Sound Sensor", "A0-Sound", 1},
    {"right", 5, "Button", "D2-Button", 1},
    {"right", 16, "GPS", "UART-GPS", 3},
};

// Addresses that no receiver routes: an unused connector, another root, a
// board that is not there; with named boards, the unnamed board's form and a
// connector used on the other board only.
QStringList strays(const QVector<Used> &used)
{
    QStringList addresses{"/zinto/A1-Light", "/other/A0-Sound", "/zinto/middle/A0-Sound"};
    if (used == twoBoards)
        addresses << "/zinto/A0-Sound" << "/zinto/left/D2-Button";
    return addresses;
}

bool operator==(const Used &a, const Used &b)
{
    return QByteArray(a.board) == b.board && a.connector == b.connector;
}

std::string address(const Used &entry)
{
    return zintoboard::oscAddress(entry.name, entry.board);
}

// Distinct values that both programs print the same way: never whole
// numbers (sclang would print "2.0", pd "2") and exact as 32-bit floats.
float value(int position, int channel)
{
    return float(position) + float(2 * channel + 1) / 16;
}

// The one unnamed board through the assignment, as the window fills it;
// named boards through their selections.
void selectUsed(Codegen &codegen, const QVector<Used> &used)
{
    for (QString &assignment : codegen.assignments)
        assignment = QStringLiteral("No Device");
    if (used == oneBoard) {
        for (const auto &entry : used)
            codegen.assignments[entry.connector - 1] = QString::fromLatin1(entry.module);
        return;
    }
    Modules catalogue;
    BoardSelections boards;
    for (const auto &entry : used) {
        if (boards.isEmpty() || boards.last().board != QLatin1String(entry.board))
            boards.append({QString::fromLatin1(entry.board), {}});
        boards.last().selection.append({entry.connector, catalogue.moduleForName(entry.module)});
    }
    codegen.setReceiverBoards(boards);
}

void send(const std::string &address, int values, int position)
{
    lo_address target = lo_address_new("127.0.0.1", "9876");
    lo_message message = lo_message_new();
    for (int i = 0; i < values; ++i)
        lo_message_add_float(message, value(position, i));
    lo_send_message(target, address.c_str(), message);
    lo_message_free(message);
    lo_address_free(target);
}

// The strays, then every used connector's values.
void sendAll(const QVector<Used> &used)
{
    int position = 90;
    for (const QString &stray : strays(used))
        send(stray.toStdString(), 1, position++);
    position = 0;
    for (const auto &entry : used)
        send(address(entry), entry.channels, position++);
}

// The same messages in one bundle, by the bridge's sender.
void sendAllInABundle(const QVector<Used> &used)
{
    zintoboard::Destination destination{"127.0.0.1", 9876};
    destination.bundles = true;
    OscSender sender({destination});
    sender.open();
    int position = 90;
    for (const QString &stray : strays(used))
        sender.add(stray.toStdString(), {value(position++, 0)});
    position = 0;
    for (const auto &entry : used) {
        std::vector<float> values;
        for (int i = 0; i < entry.channels; ++i)
            values.push_back(value(position, i));
        sender.add(address(entry), values);
        ++position;
    }
    sender.flush(OscSender::SystemClock::now());
}

int valueCount(const QVector<Used> &used)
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

} // namespace

Q_DECLARE_METATYPE(QVector<Used>)

void TestReceiversLive::initTestCase()
{
    QVERIFY(dir.isValid());
}

void TestReceiversLive::supercollider_data()
{
    QTest::addColumn<QVector<Used>>("used");
    QTest::addColumn<bool>("bundled");
    QTest::newRow("one board, one message a datagram") << oneBoard << false;
    QTest::newRow("one board, one bundle") << oneBoard << true;
    QTest::newRow("two boards, one message a datagram") << twoBoards << false;
    QTest::newRow("two boards, one bundle") << twoBoards << true;
}

void TestReceiversLive::supercollider()
{
    QFETCH(QVector<Used>, used);
    QFETCH(bool, bundled);
    Codegen codegen;
    selectUsed(codegen, used);
    const std::unique_ptr<livepeers::Peer> peer = livepeers::startSclang(dir.path(), codegen.makeSupercollider(9876));
    if (!peer)
        QSKIP("sclang (SuperCollider) is not installed; the SuperCollider receiver is not run");
    QVERIFY2(peer->waitForReady(), qPrintable(peer->output()));
    if (bundled)
        sendAllInABundle(used);
    else
        sendAll(used);

    QStringList expected;
    int position = 0;
    for (const auto &entry : used) {
        QString line = QString::fromStdString(address(entry)) + ' ';
        for (int i = 0; i < entry.channels; ++i)
            line += QString::number(value(position, i)) + ' ';
        expected << line;
        ++position;
    }
    // Every line that the responders post ends with a blank.
    const QStringList posted = peer->linesAfterReady(QRegularExpression(QStringLiteral(" $")), expected.size());
    QVERIFY2(posted == expected, qPrintable(peer->output()));
}

void TestReceiversLive::pureData_data()
{
    supercollider_data();
}

void TestReceiversLive::pureData()
{
    QFETCH(QVector<Used>, used);
    QFETCH(bool, bundled);
    Codegen codegen;
    selectUsed(codegen, used);
    const QString generated = dir.filePath(QStringLiteral("receiver.pd"));
    {
        QFile file(generated);
        QVERIFY(file.open(QIODevice::WriteOnly));
        codegen.makePdVanillaFile(9876, &file);
    }
    QFile file(generated);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QList<int> numberBoxes;
    const QString patch = livepeers::pdWithPrints(QString::fromUtf8(file.readAll()), &numberBoxes);
    QCOMPARE(numberBoxes.size(), valueCount(used));
    const QString copy = dir.filePath(QStringLiteral("receiver-printing.pd"));
    QVERIFY(writeFile(copy, patch));

    const std::unique_ptr<livepeers::Peer> peer = livepeers::startPd(dir.path(), copy);
    if (!peer)
        QSKIP("pd (Pure Data) is not installed; the Pd vanilla receiver is not run");
    QVERIFY2(peer->waitForReady(), qPrintable(peer->output()));
    if (bundled)
        sendAllInABundle(used);
    else
        sendAll(used);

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
    QStringList printed = peer->linesAfterReady(QRegularExpression(QStringLiteral("^N\\d+: ")), expected.size());
    // [unpack] sends its outlets from right to left.
    printed.sort();
    expected.sort();
    QVERIFY2(printed == expected, qPrintable(peer->output()));
}

QTEST_GUILESS_MAIN(TestReceiversLive)
#include "tst_receivers_live.moc"
