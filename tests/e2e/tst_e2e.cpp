// The road of one use, end to end: for a selection, the generated sketch ran
// on the host with scripted sensors (board.cpp) and recorded its HID reports;
// here the bridge, built with a device that replays them, sends OSC to the
// receivers generated for the same selection, running in sclang and pd.
// Every connector's values must arrive at its own responder and number boxes.
#include "livepeers.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>

namespace {

// A used connector: its name in the OSC address and the values that the
// drivers make of the scripted sensors (see board.cpp).
struct Connector
{
    QString name;
    QVector<double> values;
};
using Connectors = QVector<Connector>;

const int arrivalTimeout = 30000;

// The receivers print with fewer digits than a float has (pd: six).
bool same(double printed, double expected)
{
    return std::fabs(printed - expected) <= 1e-5 * std::max(1.0, std::fabs(expected));
}

// A printed value of channel `channel`: the expected one, or 0.0 for a
// channel of a several-channel sensor whose values had not all arrived since
// the bridge learnt of the sensor.
bool fits(double printed, const Connector &connector, int channel)
{
    return same(printed, connector.values[channel]) || (connector.values.size() > 1 && printed == 0.0);
}

QString readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The end of a long output, for failure messages.
QString lastLines(const QString &text)
{
    return text.split('\n').mid(-40).join('\n');
}

bool writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

// --- SuperCollider -------------------------------------------------------

// A responder's line "/zinto/<name> <value> ... ": name and values.
bool parsePosted(const QString &line, QString *name, QVector<double> *values)
{
    static const QRegularExpression posted(QStringLiteral("^/zinto/(\\S+) (.*) $"));
    const QRegularExpressionMatch match = posted.match(line);
    if (!match.hasMatch())
        return false;
    *name = match.captured(1);
    values->clear();
    for (const QString &text : match.captured(2).split(' '))
        values->append(text.toDouble());
    return true;
}

// The connectors whose responders have posted their full set of values.
QSet<QString> completeResponders(const QStringList &lines, const Connectors &expected)
{
    QSet<QString> complete;
    QString name;
    QVector<double> values;
    for (const QString &line : lines) {
        if (!parsePosted(line, &name, &values))
            continue;
        for (const Connector &connector : expected) {
            if (connector.name != name || values.size() != connector.values.size())
                continue;
            bool all = true;
            for (int i = 0; i < values.size(); ++i)
                all = all && same(values[i], connector.values[i]);
            if (all)
                complete.insert(name);
        }
    }
    return complete;
}

// Every line posted after the harness's ready line comes from an expected
// connector's responder with its values: any other line is a problem too.
// The problems found, one per line.
QStringList checkPosted(const QStringList &lines, const Connectors &expected)
{
    QStringList problems;
    QString name;
    QVector<double> values;
    for (const QString &line : lines) {
        if (!parsePosted(line, &name, &values)) {
            problems << "unreadable: " + line;
            continue;
        }
        const Connector *connector = nullptr;
        for (const Connector &candidate : expected) {
            if (candidate.name == name)
                connector = &candidate;
        }
        bool good = connector && values.size() == connector->values.size();
        for (int i = 0; good && i < values.size(); ++i)
            good = fits(values[i], *connector, i);
        if (!good)
            problems << "unexpected: " + line;
    }
    const QSet<QString> complete = completeResponders(lines, expected);
    for (const Connector &connector : expected) {
        if (!complete.contains(connector.name))
            problems << "the responder of " + connector.name + " never posted all its values";
    }
    problems.removeDuplicates();
    return problems;
}

// --- Pure Data -----------------------------------------------------------

// Objects and connections of a Pd patch, by object number.
struct Patch
{
    QStringList objects;                    // "route A0-Sound ...", "floatatom", "unpack 0 0 0"
    QHash<QPair<int, int>, int> connections;  // (object, outlet) -> object
};

Patch parsePatch(const QString &text)
{
    Patch patch;
    for (QString record : text.split('\n')) {
        record.chop(1); // ";"
        const QStringList words = record.split(' ');
        if (words.value(0) != QLatin1String("#X"))
            continue;
        if (words.value(1) == QLatin1String("connect"))
            patch.connections.insert({words.value(2).toInt(), words.value(3).toInt()}, words.value(4).toInt());
        else if (words.value(1) == QLatin1String("floatatom"))
            patch.objects << QStringLiteral("floatatom");
        else
            patch.objects << QStringList(words.mid(4)).join(' ');
    }
    return patch;
}

// The number boxes that show a connector's channels, in channel order: the
// [route] outlet for its name, then one box or an [unpack] with one box per
// outlet. Empty when the patch routes no such name.
QList<int> numberBoxesOf(const Patch &patch, const Connector &connector)
{
    for (int object = 0; object < patch.objects.size(); ++object) {
        const QStringList words = patch.objects[object].split(' ');
        if (words.first() != QLatin1String("route") || !words.mid(1).contains(connector.name))
            continue;
        const int target = patch.connections.value({object, int(words.mid(1).indexOf(connector.name))}, -1);
        const QString kind = patch.objects.value(target);
        if (kind == QLatin1String("floatatom"))
            return {target};
        QList<int> boxes;
        for (int channel = 0; kind.startsWith(QLatin1String("unpack")) && channel < connector.values.size(); ++channel) {
            const int box = patch.connections.value({target, channel}, -1);
            if (patch.objects.value(box) == QLatin1String("floatatom"))
                boxes << box;
        }
        return boxes;
    }
    return {};
}

// Where each number box belongs: connector and channel.
using BoxMap = QHash<int, QPair<const Connector *, int>>;

// A number box's print "N<box>: <value>": box and value.
bool parsePrinted(const QString &line, int *box, double *value)
{
    static const QRegularExpression printed(QStringLiteral("^N(\\d+): (\\S+)$"));
    const QRegularExpressionMatch match = printed.match(line);
    *box = match.captured(1).toInt();
    *value = match.captured(2).toDouble();
    return match.hasMatch();
}

// The boxes that have shown their channel's value.
QSet<int> boxesShowingValues(const QStringList &lines, const BoxMap &boxes)
{
    QSet<int> showing;
    int box;
    double value;
    for (const QString &line : lines) {
        if (parsePrinted(line, &box, &value) && boxes.contains(box)
            && same(value, boxes[box].first->values[boxes[box].second]))
            showing.insert(box);
    }
    return showing;
}

// Every number box that printed belongs to an expected connector's channel
// and showed its value; the problems found, one per line.
QStringList checkPrinted(const QStringList &lines, const BoxMap &boxes)
{
    QStringList problems;
    int box;
    double value;
    for (const QString &line : lines) {
        if (parsePrinted(line, &box, &value) && (!boxes.contains(box) || !fits(value, *boxes[box].first, boxes[box].second)))
            problems << "unexpected: " + line;
    }
    const QSet<int> showing = boxesShowingValues(lines, boxes);
    for (auto box = boxes.cbegin(); box != boxes.cend(); ++box) {
        if (!showing.contains(box.key()))
            problems << QStringLiteral("the number box N%1 of %2 channel %3 never showed %4")
                            .arg(box.key())
                            .arg(box.value().first->name)
                            .arg(box.value().second)
                            .arg(box.value().first->values[box.value().second]);
    }
    problems.removeDuplicates();
    return problems;
}

} // namespace

Q_DECLARE_METATYPE(Connectors)

// Both receivers listen on port 9876, so they take turns: each gets its own
// run of the bridge over the same recorded reports.
class TestEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void supercollider_data() { selections(); }
    void supercollider();
    void pureData_data() { selections(); }
    void pureData();

private:
    static void selections();
};

void TestEndToEnd::selections()
{
    QTest::addColumn<Connectors>("expected");

    // Values as the drivers convert the sensors of board.cpp: a 580 us echo
    // is 10 cm; accelerometer counts / 21; IMU raw * 16 / 32768 g,
    // * 2000 / 32768 deg/s, * 1200 / 4096 uT; GPS time, latitude, longitude.
    const QVector<double> accelerometer{1.0, -1.0, 31.0 / 21.0};
    QTest::newRow("issue") << Connectors{
        {"A0-Sound", {111}},
        {"D2-Button", {1}},
        {"D4-US_Ranger", {10}},
        {"I2C-Accelerometer", accelerometer},
        {"I2C-IMU", {1, -2, 3, 1000, -500, 250, 1200, -600, 300}},
        {"UART-GPS", {123519, 4807.038, 1131}},
    };
    QTest::newRow("second") << Connectors{
        {"A1-Light", {222}},
        {"A3-Rotary", {444}},
        {"D3-Tilt", {0}},
        {"D8-Touch", {1}},
        {"I2C-Accelerometer", accelerometer},
    };
}

namespace {

// The folder that `zinto generate` wrote for the current selection; the board
// program put its reports there.
QString generated()
{
    return QStringLiteral(ZINTO_E2E_DIR "/") + QTest::currentDataTag();
}

// ZintoOSC_replay sending the recorded reports, from construction until
// destruction.
class Bridge
{
public:
    Bridge()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZINTO_REPLAY_REPORTS"), generated() + QStringLiteral("/reports.txt"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(ZINTOOSC_REPLAY), QStringList());
    }
    ~Bridge()
    {
        process.kill();
        process.waitForFinished();
    }
    Bridge(const Bridge &) = delete;
    Bridge &operator=(const Bridge &) = delete;

    bool started() { return process.waitForStarted(); }
    QString output() { return process.errorString() + '\n' + QString::fromUtf8(process.readAll()); }

private:
    QProcess process;
};

using LinesTest = std::function<bool(const QStringList &)>;
using LinesCheck = std::function<QStringList(const QStringList &)>;

// Runs the bridge while the ready `peer` listens, until `arrived` holds for
// the peer's lines or time runs out, and checks the lines. Empty when all is
// well, otherwise the problems and the end of each program's output.
QString replayTo(livepeers::Peer &peer, const LinesTest &arrived, const LinesCheck &check)
{
    Bridge bridge;
    if (!bridge.started())
        return "ZintoOSC_replay did not start: " + bridge.output();
    peer.waitUntil(arrived, arrivalTimeout);
    const QStringList problems = check(peer.linesAfterReady());
    if (problems.isEmpty())
        return QString();
    return problems.mid(0, 20).join('\n') + "\n--- receiver:\n" + lastLines(peer.output()) + "\n--- bridge:\n"
           + bridge.output();
}

} // namespace

void TestEndToEnd::supercollider()
{
    QFETCH(Connectors, expected);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString code = readFile(generated() + QStringLiteral("/receiver.scd"));
    QVERIFY2(!code.isEmpty(), qPrintable(generated() + "/receiver.scd is missing"));

    const std::unique_ptr<livepeers::Peer> sclang = livepeers::startSclang(home.path(), code);
    if (!sclang)
        QSKIP("sclang (SuperCollider) is not installed");
    QVERIFY2(sclang->waitForReady(), qPrintable(lastLines(sclang->output())));

    const QString failure = replayTo(
        *sclang,
        [&](const QStringList &lines) { return completeResponders(lines, expected).size() == expected.size(); },
        [&](const QStringList &lines) { return checkPosted(lines, expected); });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void TestEndToEnd::pureData()
{
    QFETCH(Connectors, expected);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString patchText = readFile(generated() + QStringLiteral("/receiver.pd"));
    QVERIFY2(!patchText.isEmpty(), qPrintable(generated() + "/receiver.pd is missing"));

    // Where each connector's channels show, by the patch's own wiring.
    const Patch patch = parsePatch(patchText);
    BoxMap boxes;
    for (const Connector &connector : expected) {
        const QList<int> channelBoxes = numberBoxesOf(patch, connector);
        QVERIFY2(channelBoxes.size() == connector.values.size(),
                 qPrintable("receiver.pd shows no values for " + connector.name + ":\n" + patchText));
        for (int channel = 0; channel < channelBoxes.size(); ++channel)
            boxes.insert(channelBoxes[channel], {&connector, channel});
    }

    QList<int> printedBoxes;
    const QString printing = home.filePath(QStringLiteral("receiver-printing.pd"));
    QVERIFY(writeFile(printing, livepeers::pdWithPrints(patchText, &printedBoxes)));
    const std::unique_ptr<livepeers::Peer> pd = livepeers::startPd(home.path(), printing);
    if (!pd)
        QSKIP("pd (Pure Data) is not installed");
    QVERIFY2(pd->waitForReady(), qPrintable(lastLines(pd->output())));

    const QString failure = replayTo(
        *pd, [&](const QStringList &lines) { return boxesShowingValues(lines, boxes).size() == boxes.size(); },
        [&](const QStringList &lines) { return checkPrinted(lines, boxes); });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_e2e.moc"
