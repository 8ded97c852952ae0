/*
 * Checks the receiver texts that Codegen writes for Max, Pd and SuperCollider. select() spreads a
 * short selection over the sixteen assignments, a generator runs, and its output is judged in one
 * of two ways. Some tests compare it with an exact text, from a file or from a table, so a shift
 * of one pixel or object number fails. Others parse the patch and apply rules to it, such as cords
 * that lead to existing boxes and boxes that do not overlap, and these hold for other layouts too.
 * The last test replaces the assignments with named boards.
 */
#include "codegen.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMultiHash>
#include <QSet>
#include <QTemporaryFile>
#include <QTest>

#include <algorithm>

// Texts of the Max, Pd and SuperCollider receivers. A selection is written
// as "connector=module name" entries; every other connector is "No Device".
class TestReceivers : public QObject
{
    Q_OBJECT

private slots:
    void maxWholeText_data();
    void maxWholeText();
    void maxLayout_data();
    void maxLayout();
    // Qt Test looks for a table under the test's own name plus _data, so two tests share one table
    // through forwarding slots like this.
    void maxStructure_data() { structureData(); }
    void maxStructure();
    void pdExtendedLayout_data() { structureData(); }
    void pdExtendedLayout();
    void pdPatch_data();
    void pdPatch();
    void supercolliderSoundButton();
    void supercollider_data();
    void supercollider();
    void severalBoards();

private:
    // Being no slot, it is not run as a test of its own.
    static void structureData();
};

// The selection of examples/sound-button-accelerometer.zinto, by connector number.
static const QStringList soundButtonAccelerometer{"1=Sound Sensor", "5=Button", "12=3-Axis Digital Accelerometer (1.5g)"};

static void select(Codegen &codegen, const QStringList &selection)
{
    // Every entry is set first, so nothing is left from an earlier selection or from the
    // constructor.
    for (QString &assignment : codegen.assignments)
        assignment = QStringLiteral("No Device");
    for (const QString &entry : selection) {
        // An entry must begin with a connector number from 1 to 16 and an equals sign: "12=IMU
        // 9DOF" sets assignments[11]. The name is all that follows the first equals sign.
        const int equals = entry.indexOf('=');
        codegen.assignments[entry.left(equals).toInt() - 1] = entry.mid(equals + 1);
    }
}

static QString readFile(const QString &name)
{
    QFile file(QStringLiteral(ZINTO_RECEIVERS_DATA "/") + name);
    // A file that cannot be opened yields this message instead of its text, so the caller's
    // comparison fails and prints the path.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read ") + file.fileName();
    return QString::fromUtf8(file.readAll());
}

using PdWriter = int (Codegen::*)(int, QIODevice *);

// Runs a Pd generator into a temporary file and returns its lines.
static QStringList pdLines(Codegen &codegen, PdWriter writer)
{
    // The file lives as long as this object, so it can be closed and opened again under the same
    // name, and it is removed on return.
    QTemporaryFile file;
    if (!file.open())
        return {QStringLiteral("cannot open a temporary file")};
    (codegen.*writer)(9876, &file);
    // Closing writes out what is still buffered, and opening again puts the position back at the
    // start for readAll().
    file.close();
    file.open();
    const QString text = QString::fromUtf8(file.readAll());
    // The final line feed is required, then cut off below; otherwise split() would add an empty
    // last line. "a\nb\n" becomes the two lines "a" and "b".
    if (!text.endsWith('\n'))
        return {QStringLiteral("no final line feed")};
    return text.chopped(1).split('\n');
}

void TestReceivers::maxWholeText_data()
{
    QTest::addColumn<QStringList>("selection");
    QTest::addColumn<QString>("file");
    QTest::newRow("sound, button, accelerometer") << soundButtonAccelerometer << "max-sound-button-accelerometer.json";
    QTest::newRow("nothing used") << QStringList{} << "max-empty.json";
}

void TestReceivers::maxWholeText()
{
    QFETCH(QStringList, selection);
    QFETCH(QString, file);
    Codegen codegen;
    select(codegen, selection);
    const QString text = codegen.makePatcher(9876);
    // The text is compared as it stands, so white space and the order of keys count here, which
    // the tests that parse the JSON cannot see.
    QCOMPARE(text, readFile(file));
    QCOMPARE(codegen.makePatcher(9876), text); // the state starts afresh each time
}

// Boxes after the three of the receiver chain as "id x y width height",
// followed by the text for comments and object boxes; cords after the two of
// the chain as "source outlet destination inlet".
void TestReceivers::maxLayout_data()
{
    QTest::addColumn<QStringList>("selection");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("rectWidth");

    // The number in an identifier is the module's place among the used ones: connector 11 alone
    // gives toggle-1. A comment is 4 wide per character, so the 9 of "D8-Button" make 36, and the
    // window ends 3 past the box edge: 32 + 50 + 3 = 85.
    QTest::newRow("identifiers by position") << QStringList{"11=Button"} << "route D8-Button "
                                             << QStringList{"comment 32 156 36 20 D8-Button", "toggle-1 32 170 24 24"}
                                             << QStringList{"secondroute 0 toggle-1 0"} << 85;
    // The second module starts at 32 + 50 + 10 = 92. A toggle is only 24 wide but takes up 50 like
    // a number box, so the window is 92 + 50 + 3 = 145.
    QTest::newRow("digital f module gets a toggle, analog a number box")
        << QStringList{"2=Rotary Angle Sensor", "6=Water Sensor"} << "route A1-Rotary D3-Water "
        << QStringList{"comment 32 156 36 20 A1-Rotary", "flonum-1 32 170 50 20", "comment 92 156 32 20 D3-Water",
                       "toggle-2 92 170 24 24"}
        << QStringList{"secondroute 0 flonum-1 0", "secondroute 1 toggle-2 0"} << 145;
    // The comment is 16 * 4 = 64 wide and ends at 96, beyond the number box, which ends at 82. The
    // window still follows the box: 82 + 3 = 85.
    QTest::newRow("long comment raises the edge to x + 50 only")
        << QStringList{"3=Infrared Reflective Sensor"} << "route A2-IR-Reflective "
        << QStringList{"comment 32 156 64 20 A2-IR-Reflective", "flonum-1 32 170 50 20"}
        << QStringList{"secondroute 0 flonum-1 0"} << 85;
    // Channel names label the number boxes; a row moves on by a name's width.
    QStringList imuBoxes{"comment 32 156 28 20 I2C-IMU",
                         "unpack-1 32 170 183 20 unpack  0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0"};
    QStringList imuLines{"secondroute 0 unpack-1 0"};
    // The step to the next number box is 60, or the label's width plus 8 where that is more:
    // "acceleration x" is 14 * 4 = 56 wide, so those three steps are 64.
    const int imuX[] = {32, 96, 160, 224, 284, 344, 404, 464, 524};
    // For j = 5 the group is 4 / 3 = 1 and the axis 4 % 3 = 1, so the label is "rotation y", 40
    // wide at x 284, over flonum-1-5. Its cord leaves outlet 4, since outlets count from 0 and
    // number boxes from 1.
    for (int j = 1; j <= 9; ++j) {
        const QString name = QStringList{"acceleration", "rotation", "field"}[(j - 1) / 3] + ' ' + QString("xyz")[(j - 1) % 3];
        imuBoxes << QStringLiteral("comment %1 226 %2 20 %3").arg(imuX[j - 1]).arg(4 * name.size()).arg(name)
                 << QStringLiteral("flonum-1-%1 %2 240 50 20").arg(j).arg(imuX[j - 1]);
        imuLines << QStringLiteral("unpack-1 %1 flonum-1-%2 0").arg(j - 1).arg(j);
    }
    // The width comes from the last number box: 524 + 50 + 3 = 577.
    QTest::newRow("nine channels") << QStringList{"14=IMU 9DOF"} << "route I2C-IMU " << imuBoxes << imuLines << 577;
    // The two rows advance separately. The second unpack stands at 32 + 93 + 10 = 135, after the
    // first one, while its number boxes go on at 152 + 60 = 212, after those of the first module.
    QTest::newRow("accelerometer with GPS")
        << QStringList{"12=3-Axis Digital Accelerometer (1.5g)", "16=GPS"} << "route I2C-Accelerometer UART-GPS "
        << QStringList{"comment 32 156 68 20 I2C-Accelerometer",
                       "unpack-1 32 170 93 20 unpack  0.0 0.0 0.0",
                       "comment 32 226 4 20 x",
                       "flonum-1-1 32 240 50 20",
                       "comment 92 226 4 20 y",
                       "flonum-1-2 92 240 50 20",
                       "comment 152 226 4 20 z",
                       "flonum-1-3 152 240 50 20",
                       "comment 135 156 32 20 UART-GPS",
                       "unpack-2 135 170 93 20 unpack  0.0 0.0 0.0",
                       "comment 212 226 16 20 time",
                       "flonum-2-1 212 240 50 20",
                       "comment 272 226 32 20 latitude",
                       "flonum-2-2 272 240 50 20",
                       "comment 332 226 36 20 longitude",
                       "flonum-2-3 332 240 50 20"}
        << QStringList{"secondroute 0 unpack-1 0", "unpack-1 0 flonum-1-1 0",  "unpack-1 1 flonum-1-2 0",
                       "unpack-1 2 flonum-1-3 0",  "secondroute 1 unpack-2 0", "unpack-2 0 flonum-2-1 0",
                       "unpack-2 1 flonum-2-2 0",  "unpack-2 2 flonum-2-3 0"}
        << 385;
    // Digital connectors otherwise get a toggle in this table; the ranger is the exception that
    // the generator has to make.
    QTest::newRow("blank in a short name; the ranger's distance in a number box")
        << QStringList{"7=Ultrasonic Ranger"} << "route D4-US_Ranger "
        << QStringList{"comment 32 156 48 20 D4-US_Ranger", "flonum-1 32 170 50 20"}
        << QStringList{"secondroute 0 flonum-1 0"} << 85;
    // Without a record there are no channels, so the unpack has no arguments and no number boxes
    // under it. It still takes an outlet of the route and a place in the row: the next box stands
    // at 32 + 48 + 10 = 90.
    QTest::newRow("unknown module: empty record")
        << QStringList{"4=Theremin", "5=Touch"} << "route A3- D2-Touch "
        << QStringList{"comment 32 156 12 20 A3-", "unpack-1 32 170 48 20 unpack ", "comment 90 156 32 20 D2-Touch",
                       "toggle-2 90 170 24 24"}
        << QStringList{"secondroute 0 unpack-1 0", "secondroute 1 toggle-2 0"} << 143;
}

void TestReceivers::maxLayout()
{
    QFETCH(QStringList, selection);
    QFETCH(QString, route);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, lines);
    QFETCH(int, rectWidth);

    Codegen codegen;
    select(codegen, selection);
    QJsonParseError error;
    const QJsonObject document = QJsonDocument::fromJson(codegen.makePatcher(9876).toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);

    const QJsonArray boxList = document["boxes"].toArray();
    // The three boxes of the chain must be there before the third is read below.
    QVERIFY(boxList.size() >= 3);
    QCOMPARE(boxList[2].toObject()["box"].toObject()["text"].toString(), route);
    QStringList gotBoxes;
    QSet<QString> ids;
    for (int i = 3; i < boxList.size(); ++i) {
        const QJsonObject box = boxList[i].toObject()["box"].toObject();
        const QString id = box["id"].toString();
        // toInt() gives 0 for a number that is not whole, so a fractional coordinate shows up as a
        // mismatch.
        const QJsonArray r = box["patching_rect"].toArray();
        QString entry = QStringLiteral("%1 %2 %3 %4 %5")
                            .arg(id)
                            .arg(r[0].toInt())
                            .arg(r[1].toInt())
                            .arg(r[2].toInt())
                            .arg(r[3].toInt());
        // Number boxes and toggles have no text, and their entries in the table end after the
        // height.
        if (box.contains("text"))
            entry += ' ' + box["text"].toString();
        gotBoxes << entry;
        // Comments all share the identifier "comment" because no cord refers to them; every other
        // identifier must be unique or a cord's target would be ambiguous.
        if (id != "comment") {
            QVERIFY2(!ids.contains(id), qPrintable(id));
            ids.insert(id);
        }
        if (id.startsWith("unpack")) { // the same ports whatever the channel count
            QCOMPARE(box["numinlets"].toInt(), 5);
            QCOMPARE(box["numoutlets"].toInt(), 5);
            QCOMPARE(box["outlettype"].toArray().size(), 5);
        }
    }
    QCOMPARE(gotBoxes, boxes);

    const QJsonArray lineList = document["lines"].toArray();
    QVERIFY(lineList.size() >= 2);
    QStringList gotLines;
    // The first two cords join the boxes of the chain and are left out of the table.
    for (int i = 2; i < lineList.size(); ++i) {
        const QJsonObject line = lineList[i].toObject()["patchline"].toObject();
        const QJsonArray source = line["source"].toArray();
        const QJsonArray destination = line["destination"].toArray();
        gotLines << QStringLiteral("%1 %2 %3 %4")
                        .arg(source[0].toString())
                        .arg(source[1].toInt())
                        .arg(destination[0].toString())
                        .arg(destination[1].toInt());
    }
    QCOMPARE(gotLines, lines);
    // Only the width depends on the selection; the corner and the height stay the same.
    QCOMPARE(document["rect"].toArray(), (QJsonArray{20, 20, rectWidth, 230}));
}

// Selections for the rules below, with the addresses (below /zinto/) and
// channel counts each must show, as a user of the receiver expects them.
void TestReceivers::structureData()
{
    QTest::addColumn<QStringList>("selection");
    // The addresses stand in connector order, because maxStructure takes the place of an address
    // as the number of the route's outlet.
    QTest::addColumn<QStringList>("addresses"); // "address:channels"
    QTest::newRow("sound, button, accelerometer")
        << soundButtonAccelerometer << QStringList{"A0-Sound:1", "D2-Button:1", "I2C-Accelerometer:3"};
    // Covers each prefix, one-value modules of both kinds, and modules with three and nine values
    // side by side, so that labels of very different widths meet in one row.
    QTest::newRow("ten modules, nine values on one")
        << QStringList{"1=Sound Sensor",     "2=Rotary Angle Sensor", "3=Infrared Reflective Sensor",
                       "5=Touch",            "6=Water Sensor",        "7=Ultrasonic Ranger",
                       "11=Button",          "12=3-Axis Digital Accelerometer (1.5g)",
                       "14=IMU 9DOF",        "16=GPS"}
        << QStringList{"A0-Sound:1",   "A1-Rotary:1",    "A2-IR-Reflective:1",  "D2-Touch:1",
                       "D3-Water:1",   "D4-US_Ranger:1", "D8-Button:1",         "I2C-Accelerometer:3",
                       "I2C-IMU:9",    "UART-GPS:3"};
    // With no addresses, the chain down to the route must still be complete, and no further box
    // may exist.
    QTest::newRow("nothing used") << QStringList{} << QStringList{};
}

// The inlets and outlets Max gives a box: an object box's by its text, as
// Max makes the object when it opens the patcher (the counts saved in the
// file are not what it goes by); {-1, -1} for a kind this rule does not know.
static QPair<int, int> maxPorts(const QJsonObject &box)
{
    const QString kind = box["maxclass"].toString();
    if (kind == "flonum")
        return {1, 2};
    if (kind == "toggle")
        return {1, 1};
    // Empty parts are skipped because the generator writes two blanks after "unpack"; counting the
    // gap would give one argument too many.
    const QStringList words = box["text"].toString().split(' ', Qt::SkipEmptyParts);
    const int arguments = int(words.size()) - 1;
    // This also catches a box without text, for which the argument count above would be -1.
    if (kind != "newobj" || words.isEmpty())
        return {-1, -1};
    if (words[0] == "udpreceive")
        return {1, 1};
    if (words[0] == "regexp")
        return {2, 5};
    // A route has one outlet for each argument and a last one for messages that match none of
    // them.
    if (words[0] == "route")
        return {2, arguments + 1};
    // An unpack without arguments has two outlets. With "unpack  0.0 0.0 0.0" it has three,
    // although the patcher file states five.
    if (words[0] == "unpack")
        return {1, arguments > 0 ? arguments : 2};
    return {-1, -1};
}

// The Max patcher by a rule of its own, not by a text it produced before:
// every line joins boxes that exist, from an outlet and to an inlet each box
// has; udpreceive on the port feeds, through the chain, one route with every
// address in order; the route's outlet of a one-value connector goes to a
// number box or toggle, that of a several-value one to an unpack with one
// number box per channel; every box is reached from udpreceive.
void TestReceivers::maxStructure()
{
    QFETCH(QStringList, selection);
    QFETCH(QStringList, addresses);
    Codegen codegen;
    select(codegen, selection);
    QJsonParseError error;
    const QJsonObject document = QJsonDocument::fromJson(codegen.makePatcher(9876).toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);

    QHash<QString, QJsonObject> boxes; // by id; comments are joined to nothing
    for (const QJsonValue &value : document["boxes"].toArray()) {
        const QJsonObject box = value.toObject()["box"].toObject();
        // Comments share one identifier, so they would trip the check for duplicates below.
        if (box["maxclass"].toString() == "comment")
            continue;
        QVERIFY2(!boxes.contains(box["id"].toString()), qPrintable("two boxes " + box["id"].toString()));
        // Ports can be checked only for kinds that maxPorts knows, so a new kind of box must be
        // added there first.
        QVERIFY2(maxPorts(box).first >= 0, qPrintable("a box of an unknown kind: " + box["id"].toString()));
        boxes.insert(box["id"].toString(), box);
    }
    // A multi-hash, since one outlet may feed several boxes; the checks below need to see the
    // extra ones.
    QMultiHash<QPair<QString, int>, QString> from; // (box, outlet) to the boxes it feeds
    for (const QJsonValue &value : document["lines"].toArray()) {
        const QJsonObject line = value.toObject()["patchline"].toObject();
        const QString source = line["source"].toArray()[0].toString();
        const int outlet = line["source"].toArray()[1].toInt();
        const QString destination = line["destination"].toArray()[0].toString();
        const int inlet = line["destination"].toArray()[1].toInt();
        // This has to come before the lookups below: operator[] on a QHash inserts an empty box
        // for an unknown identifier, which would then count as part of the patch.
        QVERIFY2(boxes.contains(source) && boxes.contains(destination), qPrintable(source + " to " + destination));
        // Outlets count from 0, so a route with three addresses accepts 0 to 3 here, the last
        // being the one for unmatched messages.
        QVERIFY2(outlet >= 0 && outlet < maxPorts(boxes[source]).second,
                 qPrintable(QStringLiteral("%1 has no outlet %2").arg(source).arg(outlet)));
        QVERIFY2(inlet >= 0 && inlet < maxPorts(boxes[destination]).first,
                 qPrintable(QStringLiteral("%1 has no inlet %2").arg(destination).arg(inlet)));
        from.insert({source, outlet}, destination);
    }
    const auto fed = [&from](const QString &box, int outlet) { return from.values({box, outlet}); };
    // Gathers the targets of all outlets of a box, so that a chain box with several outlets still
    // shows how many boxes it leads to in total.
    const auto all = [&](const QString &box) {
        QStringList targets;
        for (int outlet = 0; outlet < maxPorts(boxes[box]).second; ++outlet)
            targets << fed(box, outlet);
        return targets;
    };

    // From udpreceive down the chain to the route.
    QString at;
    // The hash has no order, so the start of the chain is found by its text, which must name the
    // port passed to makePatcher.
    for (auto it = boxes.cbegin(); it != boxes.cend(); ++it)
        if (it.value()["text"].toString() == "udpreceive 9876")
            at = it.key();
    QVERIFY2(!at.isEmpty(), "no udpreceive on the port");
    QSet<QString> reached{at};
    // Each box before the route may feed exactly one other box; a branch would pass messages on
    // twice, and a gap would let none through. The blank after "route" is part of the match, so
    // the route must carry it even when it has no arguments.
    while (!boxes[at]["text"].toString().startsWith("route ")) {
        const QStringList next = all(at);
        QVERIFY2(next.size() == 1, qPrintable(at + " leads nowhere or to several boxes"));
        at = next.first();
        reached.insert(at);
    }
    // mid(1) drops the word "route" itself and leaves the arguments in outlet order.
    const QStringList routed = boxes[at]["text"].toString().split(' ', Qt::SkipEmptyParts).mid(1);
    QStringList expectedRoute;
    for (const QString &address : addresses)
        expectedRoute << address.section(':', 0, 0);
    // The order matters as much as the names, because the loop below takes outlet i for address i.
    QCOMPARE(routed, expectedRoute);

    const auto numberBox = [&](const QString &box) {
        const QString kind = boxes[box]["maxclass"].toString();
        return kind == "flonum" || kind == "toggle";
    };
    for (int i = 0; i < addresses.size(); ++i) {
        const int channels = addresses[i].section(':', 1).toInt();
        // For "I2C-Accelerometer:3" in third place, outlet 2 must lead to one unpack with three
        // arguments, whose outlets 0, 1 and 2 each lead to one number box.
        const QStringList shown = fed(at, i);
        QVERIFY2(shown.size() == 1, qPrintable(addresses[i] + ": not one box under the route"));
        reached.insert(shown.first());
        // A single value needs no unpacking, so the box under the route must be the one that shows
        // it.
        if (channels == 1) {
            QVERIFY2(numberBox(shown.first()), qPrintable(addresses[i] + " goes to " + shown.first()));
            continue;
        }
        const QJsonObject unpack = boxes[shown.first()];
        QVERIFY2(unpack["text"].toString().startsWith("unpack"), qPrintable(addresses[i] + " goes to " + shown.first()));
        // The arguments decide how many outlets Max creates, so one too few would leave a channel
        // without an outlet.
        QCOMPARE(unpack["text"].toString().split(' ', Qt::SkipEmptyParts).size() - 1, channels);
        for (int channel = 0; channel < channels; ++channel) {
            const QStringList value = fed(shown.first(), channel);
            QVERIFY2(value.size() == 1 && numberBox(value.first()),
                     qPrintable(QStringLiteral("%1 channel %2 shows in no number box").arg(addresses[i]).arg(channel)));
            reached.insert(value.first());
        }
    }
    // Finds boxes that no step above passed through, for example one that hangs only on the
    // route's last outlet, which the loop over the addresses does not visit.
    for (auto it = boxes.cbegin(); it != boxes.cend(); ++it)
        QVERIFY2(reached.contains(it.key()), qPrintable(it.key() + " is joined to nothing the port feeds"));
}

// The Pd-extended patch by the rule of Pd's drawing, not by the numbers it
// produced before: the 10-point font is 7 px a character, an object box its
// text and 4 px, a number box 8 characters (60 px); a number box's label
// and an unpack's comment sit above it as wide as their text. No two boxes
// of a row overlap, labels and comments included, and the canvas shows
// every box with the left margin (20 px) on the right as well.
void TestReceivers::pdExtendedLayout()
{
    QFETCH(QStringList, selection);
    Codegen codegen;
    select(codegen, selection);
    const QStringList lines = pdLines(codegen, &Codegen::makePdFile);
    QVERIFY(!lines.isEmpty());
    const QStringList canvas = lines.first().split(' ');
    // If pdLines returned one of its error texts, this comparison fails first, so the width is
    // read only from a real canvas line.
    QCOMPARE(canvas.mid(0, 4), (QStringList{"#N", "canvas", "0", "22"}));
    const int width = canvas[4].toInt();

    // The horizontal extent of a box; "right" is the first pixel after it, so two boxes may touch.
    struct Box
    {
        int x;
        int right;
    };
    QMap<int, QList<Box>> rows; // by y
    QList<QStringList> comments;
    for (const QString &line : lines.mid(1)) {
        // The closing semicolon is cut off. split() keeps empty parts, so the blank at the end of
        // the OSCroute line survives the later join and counts towards the width.
        const QStringList words = line.chopped(1).split(' ');
        const int x = words.value(2).toInt();
        const int y = words.value(3).toInt();
        const int characters = 7;
        // Word 8 is the label. "acceleration_x" needs 14 * 7 = 98 px, more than the 60 of the
        // number box, while "x" leaves it at 60.
        if (words[1] == "floatatom")
            rows[y].append({x, x + std::max(60, characters * int(words[8].size()))});
        else if (words[1] == "obj")
            rows[y].append({x, x + characters * int(words.mid(4).join(' ').size()) + 4});
        else if (words[1] == "text")
            comments.append(words);
    }
    // A comment widens the box under it.
    for (const QStringList &comment : comments) {
        const int x = comment[2].toInt();
        bool placed = false;
        // A comment belongs to the box that has the same x and stands 20 px lower: text at y 130
        // labels the unpack at y 150. If there is no such row, operator[] creates an empty one and
        // nothing is placed.
        for (Box &box : rows[comment[3].toInt() + 20])
            if (box.x == x) {
                // For the accelerometer at x 159, "unpack 0 0 0" ends at 159 + 12 * 7 + 4 = 247,
                // but its comment runs to 159 + 17 * 7 = 278, and that is what the next box has to
                // clear.
                box.right = std::max(box.right, x + 7 * int(comment.mid(4).join(' ').size()));
                placed = true;
            }
        QVERIFY2(placed, qPrintable("a comment over no box: " + comment.join(' ')));
    }
    for (auto row = rows.begin(); row != rows.end(); ++row) {
        // Once sorted by x, comparing each box with the one before it is enough to find an
        // overlap.
        std::sort(row->begin(), row->end(), [](const Box &a, const Box &b) { return a.x < b.x; });
        for (int i = 0; i < row->size(); ++i) {
            // Equal values are allowed: a number box at 20 ends at 80, where the next one may
            // begin.
            if (i > 0)
                QVERIFY2(row->at(i - 1).right <= row->at(i).x,
                         qPrintable(QStringLiteral("row %1: the box at %2 overlaps the one at %3")
                                        .arg(row.key()).arg(row->at(i - 1).x).arg(row->at(i).x)));
            // For sound, button and accelerometer the route object is 49 characters long and ends
            // at 20 + 343 + 4 = 367; with the margin that is 387, within the canvas of 393.
            QVERIFY2(row->at(i).right + 20 <= width,
                     qPrintable(QStringLiteral("row %1: the box at %2 ends at %3, the canvas is %4 wide")
                                    .arg(row.key()).arg(row->at(i).x).arg(row->at(i).right).arg(width)));
        }
    }
}

void TestReceivers::pdPatch_data()
{
    QTest::addColumn<bool>("vanilla");
    QTest::addColumn<QStringList>("selection");
    QTest::addColumn<QStringList>("lines");

    // A one-value connector's number box carries its connector name, an
    // unpack a comment with it (after the other objects, so the object
    // numbers in the connections stay), the number boxes under it the
    // channels' names (blanks as "_"); rows move on by a label's width. The
    // canvas is as wide as the widest row: the route object (first row) or
    // the number boxes ("nine values").
    // The vanilla patch is run in real Pd by tst_receivers_live; here its text.
    QTest::newRow("extended, sound, button, accelerometer")
        << false << soundButtonAccelerometer
        << QStringList{"#N canvas 0 22 393 320 10;",
                       "#X obj 20 20 dumpOSC 9876;",
                       "#X obj 20 60 OSCroute /zinto;",
                       "#X obj 20 100 OSCroute /A0-Sound /D2-Button /I2C-Accelerometer ;",
                       "#X floatatom 20 150 8 0 0 2 A0-Sound - -;",
                       "#X floatatom 86 150 8 0 0 2 D2-Button - -;",
                       "#X obj 159 150 unpack 0 0 0;",
                       "#X floatatom 20 200 8 0 0 2 x - -;",
                       "#X floatatom 80 200 8 0 0 2 y - -;",
                       "#X floatatom 140 200 8 0 0 2 z - -;",
                       "#X text 159 130 I2C-Accelerometer;",
                       "#X connect 2 0 3 0;",
                       "#X connect 2 1 4 0;",
                       "#X connect 2 2 5 0;",
                       "#X connect 5 0 6 0;",
                       "#X connect 5 1 7 0;",
                       "#X connect 5 2 8 0;",
                       "#X connect 0 0 1 0;",
                       "#X connect 1 0 2 0;"};
    // An empty selection still gives the chain. The blank before the semicolon belongs to the
    // text, since each address would be followed by one.
    QTest::newRow("extended, nothing used")
        << false << QStringList{}
        << QStringList{"#N canvas 0 22 155 320 10;",
                       "#X obj 20 20 dumpOSC 9876;",
                       "#X obj 20 60 OSCroute /zinto;",
                       "#X obj 20 100 OSCroute ;",
                       "#X connect 0 0 1 0;",
                       "#X connect 1 0 2 0;"};
    // The step is 60, or 7 px per character plus 10 where that is more: 14 * 7 + 10 = 108 for
    // "acceleration_x", 80 for "rotation_x", 60 for "field_x". The canvas ends at 704 + 60 + 20 =
    // 784.
    QTest::newRow("extended, nine values")
        << false << QStringList{"13=IMU 9DOF"}
        << QStringList{"#N canvas 0 22 784 320 10;",
                       "#X obj 20 20 dumpOSC 9876;",
                       "#X obj 20 60 OSCroute /zinto;",
                       "#X obj 20 100 OSCroute /I2C-IMU ;",
                       "#X obj 20 150 unpack 0 0 0 0 0 0 0 0 0;",
                       "#X floatatom 20 200 8 0 0 2 acceleration_x - -;",
                       "#X floatatom 128 200 8 0 0 2 acceleration_y - -;",
                       "#X floatatom 236 200 8 0 0 2 acceleration_z - -;",
                       "#X floatatom 344 200 8 0 0 2 rotation_x - -;",
                       "#X floatatom 424 200 8 0 0 2 rotation_y - -;",
                       "#X floatatom 504 200 8 0 0 2 rotation_z - -;",
                       "#X floatatom 584 200 8 0 0 2 field_x - -;",
                       "#X floatatom 644 200 8 0 0 2 field_y - -;",
                       "#X floatatom 704 200 8 0 0 2 field_z - -;",
                       "#X text 20 130 I2C-IMU;",
                       "#X connect 2 0 3 0;",
                       "#X connect 3 0 4 0;",
                       "#X connect 3 1 5 0;",
                       "#X connect 3 2 6 0;",
                       "#X connect 3 3 7 0;",
                       "#X connect 3 4 8 0;",
                       "#X connect 3 5 9 0;",
                       "#X connect 3 6 10 0;",
                       "#X connect 3 7 11 0;",
                       "#X connect 3 8 12 0;",
                       "#X connect 0 0 1 0;",
                       "#X connect 1 0 2 0;"};
    // The unknown module gets an unpack without arguments, object 3, that feeds nothing. The
    // number boxes of the GPS go on at 140 + 60 = 200 in the lower row, although its unpack stands
    // at 207. Here the lower row sets the canvas width: 326 + 73 + 20 = 419.
    QTest::newRow("extended, two multi-value modules share the lower row, unknown module")
        << false << QStringList{"2=Theremin", "12=3-Axis Digital Accelerometer (1.5g)", "16=GPS"}
        << QStringList{"#N canvas 0 22 419 320 10;",
                       "#X obj 20 20 dumpOSC 9876;",
                       "#X obj 20 60 OSCroute /zinto;",
                       "#X obj 20 100 OSCroute /A1- /I2C-Accelerometer /UART-GPS ;",
                       "#X obj 20 150 unpack;",
                       "#X obj 78 150 unpack 0 0 0;",
                       "#X floatatom 20 200 8 0 0 2 x - -;",
                       "#X floatatom 80 200 8 0 0 2 y - -;",
                       "#X floatatom 140 200 8 0 0 2 z - -;",
                       "#X obj 207 150 unpack 0 0 0;",
                       "#X floatatom 200 200 8 0 0 2 time - -;",
                       "#X floatatom 260 200 8 0 0 2 latitude - -;",
                       "#X floatatom 326 200 8 0 0 2 longitude - -;",
                       "#X text 20 130 A1-;",
                       "#X text 78 130 I2C-Accelerometer;",
                       "#X text 207 130 UART-GPS;",
                       "#X connect 2 0 3 0;",
                       "#X connect 2 1 4 0;",
                       "#X connect 4 0 5 0;",
                       "#X connect 4 1 6 0;",
                       "#X connect 4 2 7 0;",
                       "#X connect 2 2 8 0;",
                       "#X connect 8 0 9 0;",
                       "#X connect 8 1 10 0;",
                       "#X connect 8 2 11 0;",
                       "#X connect 0 0 1 0;",
                       "#X connect 1 0 2 0;"};
    // The blank has to become an underscore in both places, because Pd splits objects and labels
    // at blanks.
    QTest::newRow("extended, blank in a short name")
        << false << QStringList{"7=Ultrasonic Ranger"}
        << QStringList{"#N canvas 0 22 211 320 10;",
                       "#X obj 20 20 dumpOSC 9876;",
                       "#X obj 20 60 OSCroute /zinto;",
                       "#X obj 20 100 OSCroute /D4-US_Ranger ;",
                       "#X floatatom 20 150 8 0 0 2 D4-US_Ranger - -;",
                       "#X connect 2 0 3 0;",
                       "#X connect 0 0 1 0;",
                       "#X connect 1 0 2 0;"};
    // oscparse gives the parts of an address as separate words, so the routes name them without
    // slashes, and "list trim" removes the list selector so that route can match the first word.
    // The chain is two objects longer than the extended one, which makes the second route object 4
    // and moves the rows under it down by 80 px.
    QTest::newRow("vanilla, sound, button, accelerometer")
        << true << soundButtonAccelerometer
        << QStringList{"#N canvas 0 22 344 400 10;",
                       "#X obj 20 20 netreceive -u -b 9876;",
                       "#X obj 20 60 oscparse;",
                       "#X obj 20 100 list trim;",
                       "#X obj 20 140 route zinto;",
                       "#X obj 20 180 route A0-Sound D2-Button I2C-Accelerometer;",
                       "#X floatatom 20 230 8 0 0 2 A0-Sound - -;",
                       "#X floatatom 86 230 8 0 0 2 D2-Button - -;",
                       "#X obj 159 230 unpack 0 0 0;",
                       "#X floatatom 20 280 8 0 0 2 x - -;",
                       "#X floatatom 80 280 8 0 0 2 y - -;",
                       "#X floatatom 140 280 8 0 0 2 z - -;",
                       "#X text 159 210 I2C-Accelerometer;",
                       "#X connect 4 0 5 0;",
                       "#X connect 4 1 6 0;",
                       "#X connect 4 2 7 0;",
                       "#X connect 7 0 8 0;",
                       "#X connect 7 1 9 0;",
                       "#X connect 7 2 10 0;",
                       "#X connect 0 0 1 0;",
                       "#X connect 1 0 2 0;",
                       "#X connect 2 0 3 0;",
                       "#X connect 3 0 4 0;"};
    // Unlike the extended patch, the empty route has no blank before its semicolon. The widest
    // object is now the netreceive line: 20 + 21 * 7 + 10 + 20 = 197.
    QTest::newRow("vanilla, nothing used")
        << true << QStringList{}
        << QStringList{"#N canvas 0 22 197 400 10;",
                       "#X obj 20 20 netreceive -u -b 9876;",
                       "#X obj 20 60 oscparse;",
                       "#X obj 20 100 list trim;",
                       "#X obj 20 140 route zinto;",
                       "#X obj 20 180 route;",
                       "#X connect 0 0 1 0;",
                       "#X connect 1 0 2 0;",
                       "#X connect 2 0 3 0;",
                       "#X connect 3 0 4 0;"};
}

void TestReceivers::pdPatch()
{
    QFETCH(bool, vanilla);
    QFETCH(QStringList, selection);
    QFETCH(QStringList, lines);
    Codegen codegen;
    select(codegen, selection);
    // Both generators have the same signature, so the flag only chooses which member function
    // pdLines calls.
    QCOMPARE(pdLines(codegen, vanilla ? &Codegen::makePdVanillaFile : &Codegen::makePdFile), lines);
}

void TestReceivers::supercollider_data()
{
    QTest::addColumn<QStringList>("selection");
    QTest::addColumn<int>("port");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("nothing used") << QStringList{} << 9876 << QStringList{};
    // Two connectors with the same name send to the same address, which must be listed once. The
    // port has five digits, so a thousands separator from the locale would show.
    QTest::newRow("same I2C module twice, port without grouping")
        << QStringList{"13=IMU 9DOF", "15=IMU 9DOF"} << 57120 << QStringList{"I2C-IMU"};
    QTest::newRow("blank in a short name") << QStringList{"7=Ultrasonic Ranger"} << 9876 << QStringList{"D4-US_Ranger"};
    // The IMU sits on connectors 12, 14 and 15 but is listed once, at the place of the first, so
    // sixteen connectors give fourteen names.
    QTest::newRow("all sixteen connectors")
        << QStringList{"1=Sound Sensor",
                       "2=Light Sensor",
                       "3=UV Sensor",
                       "4=GSR",
                       "5=Button",
                       "6=Touch",
                       "7=Switch",
                       "8=Tilt",
                       "9=Hall Sensor",
                       "10=Line Finder",
                       "11=Collision Sensor",
                       "12=IMU 9DOF",
                       "13=3-Axis Digital Accelerometer (1.5g)",
                       "14=IMU 9DOF",
                       "15=IMU 9DOF",
                       "16=GPS"}
        << 9876 << QStringList{"A0-Sound",          "A1-Light", "A2-UV",   "A3-GSR",  "D2-Button",    "D3-Touch",
                               "D4-Switch",         "D5-Tilt",  "D6-Hall", "D7-Line", "D8-Collision", "I2C-IMU",
                               "I2C-Accelerometer", "UART-GPS"};
}

void TestReceivers::supercolliderSoundButton()
{
    Codegen codegen;
    select(codegen, {"1=Sound Sensor", "5=Button"});
    // This compares the reference file directly; the table-driven test below uses the same file as
    // its template.
    QCOMPARE(codegen.makeSupercollider(9876), readFile("supercollider-sound-button.scd"));
}

// The sound and button receiver with the addresses, each once, and the port
// in their places.
void TestReceivers::supercollider()
{
    QFETCH(QStringList, selection);
    QFETCH(int, port);
    QFETCH(QStringList, names);
    Codegen codegen;
    select(codegen, selection);

    // Builds the list in the form in which the reference file writes it, quoted and with the
    // prefix; with no names it becomes "[]".
    QStringList addresses;
    for (const QString &name : names)
        addresses << "'/zinto/" + name + "'";
    QString expected = readFile("supercollider-sound-button.scd");
    // The search text must match the reference file to the character, or nothing is replaced and
    // the rows with other addresses fail.
    expected.replace("['/zinto/A0-Sound', '/zinto/D2-Button']", '[' + addresses.join(", ") + ']');
    // Replaces each occurrence of the port in the file, wherever it stands.
    expected.replace("9876", QString::number(port));
    QCOMPARE(codegen.makeSupercollider(port), expected);
}

// A named board with a one-value and a three-value module, the unnamed board
// and a second named board with the first one's connector. The SuperCollider
// and Pd vanilla receivers for several boards run in sclang and pd in
// tst_receivers_live; here the Pd-extended patch and the Max patcher, which
// nothing here runs.
void TestReceivers::severalBoards()
{
    // Boards carry module records, not names, so the records are looked up here first.
    Modules catalogue;
    const Module sound = catalogue.moduleForName("Sound Sensor");
    Codegen codegen;
    select(codegen, {"2=Light Sensor"}); // the assignment is not used once boards are given
    // Each board is a name with its connectors and their modules. In the Pd patch below the named
    // boards hang on a second OSCroute, objects 3 and 10, and the unnamed one goes straight from
    // the top route to its number box. A board starts to the right of its predecessor's route: 20
    // + 38 * 7 + 10 = 296.
    codegen.setReceiverBoards({{"left", {{1, sound}, {12, catalogue.moduleForName("3-Axis Digital Accelerometer (1.5g)")}}},
                               {"", {{5, catalogue.moduleForName("Button")}}},
                               {"right", {{1, sound}}}});

    // The top route by board name, or by connector for the unnamed board;
    // under it a route per named board; labels with the board.
    QCOMPARE(pdLines(codegen, &Codegen::makePdFile),
             (QStringList{"#N canvas 0 22 532 360 10;",
                          "#X obj 20 20 dumpOSC 9876;",
                          "#X obj 20 60 OSCroute /zinto;",
                          "#X obj 20 100 OSCroute /left /D2-Button /right ;",
                          "#X obj 20 140 OSCroute /A0-Sound /I2C-Accelerometer ;",
                          "#X floatatom 20 190 8 0 0 2 left/A0-Sound - -;",
                          "#X obj 121 190 unpack 0 0 0;",
                          "#X floatatom 20 240 8 0 0 2 x - -;",
                          "#X floatatom 80 240 8 0 0 2 y - -;",
                          "#X floatatom 140 240 8 0 0 2 z - -;",
                          "#X floatatom 296 190 8 0 0 2 D2-Button - -;",
                          "#X obj 369 140 OSCroute /A0-Sound ;",
                          "#X floatatom 369 190 8 0 0 2 right/A0-Sound - -;",
                          "#X text 121 170 left/I2C-Accelerometer;",
                          "#X connect 2 0 3 0;",
                          "#X connect 3 0 4 0;",
                          "#X connect 3 1 5 0;",
                          "#X connect 5 0 6 0;",
                          "#X connect 5 1 7 0;",
                          "#X connect 5 2 8 0;",
                          "#X connect 2 1 9 0;",
                          "#X connect 2 2 10 0;",
                          "#X connect 10 0 11 0;",
                          "#X connect 0 0 1 0;",
                          "#X connect 1 0 2 0;"}));

    // Max takes "left/A0-Sound" as one symbol: one route tells both apart.
    const QJsonArray boxes = QJsonDocument::fromJson(codegen.makePatcher(9876).toUtf8()).object()["boxes"].toArray();
    // Identifier and text of each box; one without text leaves a blank at the end, as in "flonum-1
    // ".
    QStringList texts;
    for (const QJsonValue &box : boxes)
        texts << box.toObject()["box"].toObject()["id"].toString() + ' '
                     + box.toObject()["box"].toObject()["text"].toString();
    // The list starts at the third box, the route that follows the first two of the chain, and
    // goes as far as the label of the second module.
    QCOMPARE(texts.mid(2, 4), (QStringList{"secondroute route left/A0-Sound left/I2C-Accelerometer D2-Button right/A0-Sound ",
                                           "comment left/A0-Sound", "flonum-1 ", "comment left/I2C-Accelerometer"}));
    QVERIFY(texts.contains("comment right/A0-Sound"));
    // Modules are numbered across all boards: two on the first and one on the second make this one
    // the fourth.
    QVERIFY(texts.contains("flonum-4 "));
}

QTEST_GUILESS_MAIN(TestReceivers)
#include "tst_receivers.moc"
