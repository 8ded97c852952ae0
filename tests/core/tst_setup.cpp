/*
 * Tests Setup, the set-up of one or more boards, as it goes to JSON and files and back and as it
 * is edited in memory. Loading tests start from a filled sample, so both values wrongly kept and
 * values wrongly changed show up: a good document must replace all of it, a bad one must leave it
 * equal to the sample and give an exact message. The later tests cover several boards, the check
 * for repeated I2C modules and the port taken from the destinations. The data functions supply the
 * rows that the test function of the same name fetches.
 */
#include "setup.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

class TestSetup : public QObject
{
    Q_OBJECT

private slots:
    void roundTripKeepsEveryField();
    void readsWhatItCan_data();
    void readsWhatItCan();
    void badFileChangesNothing_data();
    void badFileChangesNothing();
    void failedSaveKeepsOldFile();
    void severalBoardsRoundTrip();
    void boardEdits();
    void setUpWithoutBundlesSavesAsBefore();
    void uniqueI2cModules_data();
    void uniqueI2cModules();
    void receiverPort_data();
    void receiverPort();

private:
    // One folder serves all the tests of the run, so each test uses file names of its own; a file
    // left by one is still there for the next.
    QTemporaryDir dir;
};

namespace {

// A set-up with every field away from its default.
Setup sample()
{
    Setup setup;
    setup.setModule(QStringLiteral("A0"), QStringLiteral("Sound Sensor"));
    setup.setModule(QStringLiteral("D3"), QStringLiteral("Ultrasonic Ranger"));
    setup.setModule(QStringLiteral("I2C4"), QStringLiteral("IMU 9DOF"));
    setup.setModule(QStringLiteral("UART"), QStringLiteral("GPS"));
    setup.sampleRate = 500;
    setup.destinations = QStringList{QStringLiteral("10.0.0.2:9000"), QStringLiteral("[::1]:57120")};
    // Has to repeat an entry of destinations: a file whose bundles go to an address outside that
    // list is refused on loading.
    setup.bundleDestinations = QStringList{QStringLiteral("[::1]:57120")};
    // Mixes a nested object, a list, a number, a boolean and a text, so the round trip shows that
    // this field comes back as the JSON it was, whatever its shape.
    setup.conditioning = QJsonObject{{QStringLiteral("A0"), QJsonObject{{QStringLiteral("smooth"), 0.25}}},
                                     {QStringLiteral("midi"), QJsonArray{1, true, QStringLiteral("x")}}};
    return setup;
}

// Wraps extra fields in a valid format 1 document. The fields must begin with their own comma, as
// in ,"sampleRate":300; an empty argument gives the smallest document that loads.
QByteArray document(const QByteArray &fields)
{
    return "{\"format\":\"zinto-setup\",\"version\":1" + fields + "}";
}

} // namespace

void TestSetup::roundTripKeepsEveryField()
{
    const QString path = dir.filePath(QStringLiteral("round.zinto"));
    const Setup saved = sample();
    QString error;
    QVERIFY2(saved.save(path, &error), qPrintable(error));
    Setup loaded;
    // Shows that the two differ before loading; otherwise the equality below could hold without
    // load having done anything.
    QVERIFY(loaded != saved);
    QVERIFY2(loaded.load(path, &error), qPrintable(error));
    QCOMPARE(loaded.toJson(), saved.toJson());
    QVERIFY(loaded == saved);
    QCOMPARE(loaded.module(QStringLiteral("D3")), QStringLiteral("Ultrasonic Ranger"));
    QCOMPARE(loaded.module(QStringLiteral("D2")), Setup::noDevice);
}

// The shipped examples, written before destinations could take bundles,
// save as their own fields alone would: a set-up without bundles has no
// field for them.
void TestSetup::setUpWithoutBundlesSavesAsBefore()
{
    for (const char *name : {"drum-pads.zinto", "sound-button-accelerometer.zinto"}) {
        QFile file(QStringLiteral(ZINTO_EXAMPLES_DIR "/") + QLatin1String(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray old = file.readAll();
        Setup setup;
        QString error;
        QVERIFY2(setup.fromJson(old, file.fileName(), &error), qPrintable(error));
        QVERIFY(setup.bundleDestinations.isEmpty());
        // The old text is parsed and written again before comparing, so its spacing and the order
        // of its fields do not count, only its fields and values.
        QCOMPARE(setup.toJson(), QJsonDocument::fromJson(old).toJson());
    }
}

void TestSetup::readsWhatItCan_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("a0");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QStringList>("destinations");

    // A document that leaves destinations out gets this one, just as one without a sample rate
    // gets 100.
    const QStringList local{QStringLiteral("127.0.0.1:9876")};
    QTest::newRow("only format and version") << document("") << Setup::noDevice << 100 << local;
    QTest::newRow("module name in any case, stored as the catalogue spells it")
        << document(",\"connectors\":{\"A0\":\"sound SENSOR\"}") << QStringLiteral("Sound Sensor") << 100 << local;
    QTest::newRow("No Device written out") << document(",\"connectors\":{\"A0\":\"no device\"}") << Setup::noDevice
                                           << 100 << local;
    // An empty list is a choice and stays empty; only a missing field brings the default
    // destination.
    QTest::newRow("no destinations at all")
        << document(",\"sampleRate\":1000,\"destinations\":[]") << Setup::noDevice << 1000 << QStringList();
    // Unknown fields are skipped, unlike unknown connectors and modules, which make the whole
    // document fail.
    QTest::newRow("unknown top-level field ignored")
        << document(",\"comment\":\"class 3b\"") << Setup::noDevice << 100 << local;
}

void TestSetup::readsWhatItCan()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, a0);
    QFETCH(int, rate);
    QFETCH(QStringList, destinations);
    // Starting from the full sample makes leftovers visible: UART held GPS and conditioning had
    // two entries, and both must be gone although the rows never mention them.
    Setup setup = sample();
    QString error;
    QVERIFY2(setup.fromJson(json, QStringLiteral("f.zinto"), &error), qPrintable(error));
    QCOMPARE(setup.module(QStringLiteral("A0")), a0);
    QCOMPARE(setup.module(QStringLiteral("UART")), Setup::noDevice); // nothing kept from before
    QCOMPARE(setup.sampleRate, rate);
    QCOMPARE(setup.destinations, destinations);
    QVERIFY(setup.conditioning.isEmpty());
}

void TestSetup::badFileChangesNothing_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("message");

    // Has no full stop, so a row can end it with one or go on with a colon and the particular
    // reason.
    const QString notASetup = QStringLiteral("bad.zinto is not a ZINTO set-up");
    QTest::newRow("empty file") << QByteArray() << notASetup + '.';
    QTest::newRow("not JSON") << QByteArray("A0=Sound Sensor\n") << notASetup + '.';
    QTest::newRow("JSON list") << QByteArray("[1,2]") << notASetup + '.';
    QTest::newRow("other format") << QByteArray("{\"format\":\"maxpat\",\"version\":1}") << notASetup + '.';
    QTest::newRow("no version") << QByteArray("{\"format\":\"zinto-setup\"}") << notASetup + ": it has no valid format version.";
    QTest::newRow("version as text") << QByteArray("{\"format\":\"zinto-setup\",\"version\":\"1\"}")
                                     << notASetup + ": it has no valid format version.";
    // The newest readable format is 2, so 3 is refused with a message of its own instead of being
    // read in part.
    QTest::newRow("newer format") << QByteArray("{\"format\":\"zinto-setup\",\"version\":3,\"future\":[]}")
                                  << QStringLiteral("bad.zinto comes from a newer ZINTO (set-up format 3); this one reads format 2.");
    // The good module on A0 comes before the bad one on A1. The message must name the connector at
    // fault, and the test then expects that nothing of the file was taken over.
    QTest::newRow("unknown module") << document(",\"connectors\":{\"A0\":\"Sound Sensor\",\"A1\":\"Flux Capacitor\"}")
                                    << QStringLiteral("bad.zinto names an unknown module \"Flux Capacitor\" on A1.");
    QTest::newRow("unknown connector") << document(",\"connectors\":{\"D9\":\"Button\"}")
                                       << QStringLiteral("bad.zinto names an unknown connector \"D9\".");
    // The file says "gps" but the message says "GPS": the name is looked up without regard to case
    // first, and the kind of connector is checked on the module found.
    QTest::newRow("module on the wrong kind of connector")
        << document(",\"connectors\":{\"A0\":\"gps\"}")
        << QStringLiteral("bad.zinto puts \"GPS\" on A0, which takes analog modules only.");
    QTest::newRow("module not a name") << document(",\"connectors\":{\"A0\":7}")
                                       << notASetup + ": the module on A0 is not a name.";
    QTest::newRow("connectors a list") << document(",\"connectors\":[]") << notASetup + ": \"connectors\" is not an object.";
    QTest::newRow("unsupported sample rate")
        << document(",\"sampleRate\":300")
        << QStringLiteral("bad.zinto has an unsupported sample rate; use 100, 200, 500 or 1000 Hz.");
    // 100 is a supported rate, but only as a JSON number; the text "100" is not converted.
    QTest::newRow("sample rate as text") << document(",\"sampleRate\":\"100\"")
                                         << QStringLiteral("bad.zinto has an unsupported sample rate; use 100, 200, 500 or 1000 Hz.");
    QTest::newRow("destinations a text") << document(",\"destinations\":\"127.0.0.1:9000\"")
                                         << notASetup + ": \"destinations\" is not a list.";
    QTest::newRow("destination a number") << document(",\"destinations\":[9000]")
                                          << notASetup + ": a destination is not a text.";
    // The first destination is good and the second has no port, so each entry is checked. The
    // reason follows the quoted entry after a colon.
    QTest::newRow("destination without port")
        << document(",\"destinations\":[\"127.0.0.1:9000\",\"localhost\"]")
        << QStringLiteral("bad.zinto has a bad destination \"localhost\": no port (expected HOST:PORT).");
    QTest::newRow("bundles a text") << document(",\"bundles\":\"127.0.0.1:9876\"")
                                    << notASetup + ": \"bundles\" is not a list.";
    QTest::newRow("bundles to a destination not given")
        << document(",\"destinations\":[\"127.0.0.1:9000\"],\"bundles\":[\"127.0.0.1:9001\"]")
        << QStringLiteral("bad.zinto sends bundles to 127.0.0.1:9001, which is not among its destinations.");
    // A number has no text to quote, so the message describes the entry where the row above names
    // the address.
    QTest::newRow("bundles to a number") << document(",\"bundles\":[9876]")
                                         << QStringLiteral("bad.zinto sends bundles to a destination that is no text, "
                                                           "which is not among its destinations.");
    QTest::newRow("conditioning a list") << document(",\"conditioning\":[]")
                                         << notASetup + ": \"conditioning\" is not an object.";

    // The counterpart of document for format 2, where connectors, names and ports sit inside the
    // entries of a list of boards.
    const auto boards = [](const QByteArray &list) {
        return "{\"format\":\"zinto-setup\",\"version\":2,\"boards\":" + list + "}";
    };
    QTest::newRow("several boards: no list") << boards("{}") << notASetup + ": \"boards\" is not a list of boards.";
    // An empty list is refused like a value that is no list: a set-up has at least one board.
    QTest::newRow("several boards: empty list") << boards("[]") << notASetup + ": \"boards\" is not a list of boards.";
    // Messages count boards from 1, while the methods of Setup count from 0; the second entry here
    // is board 2 in the text and index 1 in code.
    QTest::newRow("several boards: a board no object") << boards("[{\"name\":\"left\"},7]")
                                                       << notASetup + ": board 2 is not an object.";
    QTest::newRow("several boards: name a number") << boards("[{\"name\":5}]")
                                                   << notASetup + ": the name of board 1 is not a text.";
    // The later of the two equal names is reported: boards 1 and 3 are both "left", and the
    // message points at 3.
    QTest::newRow("several boards: duplicate names")
        << boards("[{\"name\":\"left\"},{\"name\":\"right\"},{\"name\":\"left\"}]")
        << QStringLiteral("bad.zinto, board 3: another board is named \"left\".");
    QTest::newRow("several boards: bad name") << boards("[{\"name\":\"left hand\"}]")
                                              << QStringLiteral("bad.zinto, board 1: \"left hand\" is no board name "
                                                                "(use 1 to 16 characters of A-Z, a-z, 0-9, \"-\" and \"_\").");
    // Seventeen characters, one more than the limit, and each of them allowed, so only the length
    // can be the reason.
    QTest::newRow("several boards: name too long") << boards("[{\"name\":\"abcdefghijklmnopq\"}]")
                                                   << QStringLiteral("bad.zinto, board 1: \"abcdefghijklmnopq\" is no board "
                                                                     "name (use 1 to 16 characters of A-Z, a-z, 0-9, "
                                                                     "\"-\" and \"_\").");
    // A missing name is accepted for a board on its own; with a second board, both must have one,
    // whichever of them lacks it.
    QTest::newRow("several boards: second unnamed") << boards("[{\"name\":\"left\"},{}]")
                                                    << QStringLiteral("bad.zinto, board 2: each of several boards needs a name.");
    QTest::newRow("several boards: first unnamed") << boards("[{},{\"name\":\"right\"}]")
                                                   << QStringLiteral("bad.zinto, board 1: each of several boards needs a name.");
    QTest::newRow("several boards: a path for a port")
        << boards("[{\"name\":\"left\",\"port\":\"../../bin/sh\"}]")
        << QStringLiteral("bad.zinto has a bad port for board 1; use a serial port's name, such as ttyACM0.");
    // With named boards the message says which one is meant, since A0 exists on both.
    QTest::newRow("several boards: module on the wrong kind of connector")
        << boards("[{\"name\":\"left\"},{\"name\":\"right\",\"connectors\":{\"A0\":\"gps\"}}]")
        << QStringLiteral("bad.zinto (board \"right\") puts \"GPS\" on A0, which takes analog modules only.");
}

// Every bad file comes back as one sentence, and the set-up already open
// stays exactly as it was.
void TestSetup::badFileChangesNothing()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, message);
    const QString path = dir.filePath(QStringLiteral("bad.zinto"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(json);
    // Closing writes out what is still buffered, so load below reads the complete row.
    file.close();

    Setup setup = sample();
    QString error;
    // The same bytes go in twice, from memory here and from the file below. The name passed here
    // serves the message; load puts the full path in its place. The set-up is compared after each
    // attempt, so a change made by either is caught.
    QVERIFY(!setup.fromJson(json, QStringLiteral("bad.zinto"), &error));
    QCOMPARE(error, message);
    QVERIFY(setup == sample());
    QVERIFY(!setup.load(path, &error));
    QVERIFY(error.startsWith(path));
    QVERIFY(setup == sample());
}

void TestSetup::failedSaveKeepsOldFile()
{
    const QString path = dir.filePath(QStringLiteral("kept.zinto"));
    // Saving works without a place for the error text; a null pointer is accepted there.
    QVERIFY(Setup().save(path, nullptr));
    QFile old(path);
    QVERIFY(old.open(QIODevice::ReadOnly));
    const QByteArray before = old.readAll();
    old.close();

    QString error;
    const QString missing = dir.filePath(QStringLiteral("missing/x.zinto"));
    QVERIFY(!sample().save(missing, &error));
    QVERIFY2(error.startsWith(QStringLiteral("Cannot save ") + missing + ": "), qPrintable(error));
    // Uses the error string that still holds the save message, so this also shows that a later
    // failure replaces the text and does not append to it.
    QVERIFY(!Setup().load(missing, &error));
    QVERIFY2(error.startsWith(QStringLiteral("Cannot read ") + missing + ": "), qPrintable(error));

    // A directory in the file's place: the save fails as a whole.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken.zinto")));
    QVERIFY(!sample().save(dir.filePath(QStringLiteral("taken.zinto")), &error));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), before);
}

// Two named boards with ports: format 2, read back the same; a set-up of one
// unnamed board without a port goes back to format 1.
void TestSetup::severalBoardsRoundTrip()
{
    Setup saved = sample();
    // The first board must be named before another can be added; in the other order addBoard would
    // refuse.
    QVERIFY(saved.renameBoard(0, QStringLiteral("left"), nullptr));
    QVERIFY(saved.addBoard(QStringLiteral("right"), nullptr));
    saved.setModule(1, QStringLiteral("D2"), QStringLiteral("Button"));
    saved.setSampleRate(1, 1000);
    saved.setPort(1, QStringLiteral("ttyACM1"));
    const QString path = dir.filePath(QStringLiteral("two.zinto"));
    QString error;
    QVERIFY2(saved.save(path, &error), qPrintable(error));

    Setup loaded;
    QVERIFY2(loaded.load(path, &error), qPrintable(error));
    QVERIFY(loaded == saved);
    QCOMPARE(loaded.boardCount(), 2);
    QCOMPARE(loaded.boardName(1), QStringLiteral("right"));
    // Connector positions count from 0 here: D2 is 4 and D3 is 5.
    QCOMPARE(loaded.moduleAt(1, 4), QStringLiteral("Button"));
    QCOMPARE(loaded.moduleAt(0, 5), QStringLiteral("Ultrasonic Ranger"));
    QCOMPARE(loaded.board(1).sampleRate, 1000);
    QCOMPARE(loaded.board(1).port, QStringLiteral("ttyACM1"));
    QCOMPARE(loaded.sampleRate, 500); // the first board's, as before
    const QJsonObject root = QJsonDocument::fromJson(saved.toJson()).object();
    QCOMPARE(root.value("version").toInt(), 2);
    // In format 2 these two fields belong to the boards, so they must not appear at the top level
    // as well.
    QVERIFY(!root.contains("connectors") && !root.contains("sampleRate"));
    QCOMPARE(root.value("boards").toArray().size(), 2);

    // Back to one unnamed board: the file is format 1 again.
    QVERIFY(loaded.removeBoard(1));
    // Works only after the removal above: an empty name is refused while there are two boards.
    // What remains must write the same JSON as the sample, so the edits to the second board left
    // no trace in the first.
    QVERIFY(loaded.renameBoard(0, QString(), nullptr));
    QCOMPARE(loaded.toJson(), sample().toJson());
    // A port alone needs format 2 to be kept.
    loaded.setPort(0, QStringLiteral("ttyACM0"));
    // A fresh set-up, so the port it ends up with can only have come from the JSON.
    Setup again;
    QVERIFY2(again.fromJson(loaded.toJson(), QStringLiteral("port"), &error), qPrintable(error));
    QVERIFY(again == loaded);
}

// One set-up goes through the whole sequence, and each step relies on the boards and names left by
// those before it, so the steps cannot be reordered freely.
void TestSetup::boardEdits()
{
    Setup setup;
    QString error;
    QVERIFY(!setup.addBoard(QStringLiteral("right"), &error));
    QCOMPARE(error, QStringLiteral("the first board needs a name before another is added"));
    QVERIFY(setup.renameBoard(0, QStringLiteral("left"), &error));
    QVERIFY(!setup.addBoard(QString(), &error));
    QCOMPARE(error, QStringLiteral("each of several boards needs a name"));
    QVERIFY(!setup.addBoard(QStringLiteral("left"), &error));
    QCOMPARE(error, QStringLiteral("another board is named \"left\""));
    QVERIFY(setup.addBoard(QStringLiteral("right"), &error));
    // The search for a duplicate has to leave out the board being renamed, or keeping a name would
    // count as a clash.
    QVERIFY(setup.renameBoard(1, QStringLiteral("right"), &error)); // its own name again
    QVERIFY(!setup.renameBoard(0, QString(), &error));
    QVERIFY(!setup.renameBoard(0, QStringLiteral("right"), &error));
    // The refused renames above have left names and order as they were.
    QCOMPARE(setup.boardIndex(QStringLiteral("right")), 1);

    // Each board's I2C modules are its own.
    setup.setModule(0, QStringLiteral("I2C1"), QStringLiteral("IMU 9DOF"));
    setup.setModule(1, QStringLiteral("I2C1"), QStringLiteral("IMU 9DOF"));
    QVERIFY(setup.uniqueI2cModules());
    // Now board 1 has the same module on I2C1 and I2C2. Asked about one board, the check fails for
    // 1 only; asked without an index it covers all boards, so one repeat is enough to make it
    // false.
    setup.setModule(1, QStringLiteral("I2C2"), QStringLiteral("IMU 9DOF"));
    QVERIFY(setup.uniqueI2cModules(0));
    QVERIFY(!setup.uniqueI2cModules(1));
    QVERIFY(!setup.uniqueI2cModules());

    // The copy holds one board, now at index 0, with its name and modules, and keeps the
    // destinations, which belong to the whole set-up.
    const Setup right = setup.boardAlone(1);
    QCOMPARE(right.boardCount(), 1);
    QCOMPARE(right.boardName(0), QStringLiteral("right"));
    QCOMPARE(right.module(QStringLiteral("I2C2")), QStringLiteral("IMU 9DOF"));
    QCOMPARE(right.destinations, setup.destinations);

    // Boards that are not there change nothing.
    const Setup before = setup;
    // Valid indexes are 0 and 1 here. The calls below try values past the end and a negative one;
    // for the sample rate and the port, the comparison with the copy is what shows that nothing
    // happened.
    QVERIFY(!setup.setModule(2, QStringLiteral("A0"), QStringLiteral("Sound Sensor")));
    setup.setSampleRate(-1, 200);
    setup.setPort(5, QStringLiteral("ttyACM0"));
    QVERIFY(!setup.renameBoard(3, QStringLiteral("far"), &error));
    QVERIFY(!setup.removeBoard(2));
    QVERIFY(setup == before);

    // Later boards move down: "right" was at index 1 and is at 0 from here on.
    QVERIFY(setup.removeBoard(0));
    QCOMPARE(setup.boardName(0), QStringLiteral("right"));
    QVERIFY(!setup.removeBoard(0)); // the only board stays
    QVERIFY(setup.renameBoard(0, QString(), &error)); // alone, it may go unnamed
}

void TestSetup::uniqueI2cModules_data()
{
    QTest::addColumn<QStringList>("i2c"); // I2C1..I2C4
    QTest::addColumn<bool>("unique");
    const QString none = Setup::noDevice;
    const QString imu = QStringLiteral("IMU 9DOF");
    const QString accelerometer = QStringLiteral("3-Axis Digital Accelerometer (1.5g)");
    // Empty connectors do not count as repeats of each other, although all four hold the same
    // text.
    QTest::newRow("none") << QStringList{none, none, none, none} << true;
    QTest::newRow("two different") << QStringList{imu, none, accelerometer, none} << true;
    // The repeat is on I2C1 and I2C4, so comparing neighbours alone would miss it.
    QTest::newRow("same module twice, apart") << QStringList{imu, accelerometer, none, imu} << false;
    QTest::newRow("same module, other case") << QStringList{none, imu, imu.toUpper(), none} << false;
}

void TestSetup::uniqueI2cModules()
{
    QFETCH(QStringList, i2c);
    QFETCH(bool, unique);
    Setup setup;
    // A module chosen on other connectors as well does not count.
    setup.setModule(QStringLiteral("A0"), QStringLiteral("Sound Sensor"));
    setup.setModule(QStringLiteral("A1"), QStringLiteral("Sound Sensor"));
    // Entry 0 of the row goes to I2C1 and entry 3 to I2C4.
    for (int i = 0; i < 4; ++i)
        setup.setModule(QStringLiteral("I2C%1").arg(i + 1), i2c[i]);
    QCOMPARE(setup.uniqueI2cModules(), unique);
}

void TestSetup::receiverPort_data()
{
    QTest::addColumn<QStringList>("destinations");
    QTest::addColumn<int>("port");
    QTest::newRow("default") << Setup().destinations << 9876;
    // The first destination decides and later ones are ignored. Its address has colons of its own,
    // so the port is what follows the bracket: 57120 from "[::1]:57120".
    QTest::newRow("first of several") << QStringList{QStringLiteral("[::1]:57120"), QStringLiteral("h:9000")} << 57120;
    // With no destination to take a port from, the receiver falls back to 9876, the port of the
    // default destination.
    QTest::newRow("none") << QStringList() << 9876;
}

void TestSetup::receiverPort()
{
    QFETCH(QStringList, destinations);
    QFETCH(int, port);
    Setup setup;
    setup.destinations = destinations;
    QCOMPARE(setup.receiverPort(), port);
}

QTEST_GUILESS_MAIN(TestSetup)
#include "tst_setup.moc"
