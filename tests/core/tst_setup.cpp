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
    void setUpWithoutBundlesSavesAsBefore();
    void uniqueI2cModules_data();
    void uniqueI2cModules();
    void receiverPort_data();
    void receiverPort();

private:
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
    setup.bundleDestinations = QStringList{QStringLiteral("[::1]:57120")};
    setup.conditioning = QJsonObject{{QStringLiteral("A0"), QJsonObject{{QStringLiteral("smooth"), 0.25}}},
                                     {QStringLiteral("midi"), QJsonArray{1, true, QStringLiteral("x")}}};
    return setup;
}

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
        QCOMPARE(setup.toJson(), QJsonDocument::fromJson(old).toJson());
    }
}

void TestSetup::readsWhatItCan_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("a0");
    QTest::addColumn<int>("rate");
    QTest::addColumn<QStringList>("destinations");

    const QStringList local{QStringLiteral("127.0.0.1:9876")};
    QTest::newRow("only format and version") << document("") << Setup::noDevice << 100 << local;
    QTest::newRow("module name in any case, stored as the catalogue spells it")
        << document(",\"connectors\":{\"A0\":\"sound SENSOR\"}") << QStringLiteral("Sound Sensor") << 100 << local;
    QTest::newRow("No Device written out") << document(",\"connectors\":{\"A0\":\"no device\"}") << Setup::noDevice
                                           << 100 << local;
    QTest::newRow("no destinations at all")
        << document(",\"sampleRate\":1000,\"destinations\":[]") << Setup::noDevice << 1000 << QStringList();
    QTest::newRow("unknown top-level field ignored")
        << document(",\"comment\":\"class 3b\"") << Setup::noDevice << 100 << local;
}

void TestSetup::readsWhatItCan()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, a0);
    QFETCH(int, rate);
    QFETCH(QStringList, destinations);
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

    const QString notASetup = QStringLiteral("bad.zinto is not a ZINTO set-up");
    QTest::newRow("empty file") << QByteArray() << notASetup + '.';
    QTest::newRow("not JSON") << QByteArray("A0=Sound Sensor\n") << notASetup + '.';
    QTest::newRow("JSON list") << QByteArray("[1,2]") << notASetup + '.';
    QTest::newRow("other format") << QByteArray("{\"format\":\"maxpat\",\"version\":1}") << notASetup + '.';
    QTest::newRow("no version") << QByteArray("{\"format\":\"zinto-setup\"}") << notASetup + ": it has no valid format version.";
    QTest::newRow("version as text") << QByteArray("{\"format\":\"zinto-setup\",\"version\":\"1\"}")
                                     << notASetup + ": it has no valid format version.";
    QTest::newRow("newer format") << QByteArray("{\"format\":\"zinto-setup\",\"version\":2,\"future\":[]}")
                                  << QStringLiteral("bad.zinto comes from a newer ZINTO (set-up format 2); this one reads format 1.");
    QTest::newRow("unknown module") << document(",\"connectors\":{\"A0\":\"Sound Sensor\",\"A1\":\"Flux Capacitor\"}")
                                    << QStringLiteral("bad.zinto names an unknown module \"Flux Capacitor\" on A1.");
    QTest::newRow("unknown connector") << document(",\"connectors\":{\"D9\":\"Button\"}")
                                       << QStringLiteral("bad.zinto names an unknown connector \"D9\".");
    QTest::newRow("module on the wrong kind of connector")
        << document(",\"connectors\":{\"A0\":\"gps\"}")
        << QStringLiteral("bad.zinto puts \"GPS\" on A0, which takes analog modules only.");
    QTest::newRow("module not a name") << document(",\"connectors\":{\"A0\":7}")
                                       << notASetup + ": the module on A0 is not a name.";
    QTest::newRow("connectors a list") << document(",\"connectors\":[]") << notASetup + ": \"connectors\" is not an object.";
    QTest::newRow("unsupported sample rate")
        << document(",\"sampleRate\":300")
        << QStringLiteral("bad.zinto has an unsupported sample rate; use 100, 200, 500 or 1000 Hz.");
    QTest::newRow("sample rate as text") << document(",\"sampleRate\":\"100\"")
                                         << QStringLiteral("bad.zinto has an unsupported sample rate; use 100, 200, 500 or 1000 Hz.");
    QTest::newRow("destinations a text") << document(",\"destinations\":\"127.0.0.1:9000\"")
                                         << notASetup + ": \"destinations\" is not a list.";
    QTest::newRow("destination a number") << document(",\"destinations\":[9000]")
                                          << notASetup + ": a destination is not a text.";
    QTest::newRow("destination without port")
        << document(",\"destinations\":[\"127.0.0.1:9000\",\"localhost\"]")
        << QStringLiteral("bad.zinto has a bad destination \"localhost\": no port (expected HOST:PORT).");
    QTest::newRow("bundles a text") << document(",\"bundles\":\"127.0.0.1:9876\"")
                                    << notASetup + ": \"bundles\" is not a list.";
    QTest::newRow("bundles to a destination not given")
        << document(",\"destinations\":[\"127.0.0.1:9000\"],\"bundles\":[\"127.0.0.1:9001\"]")
        << QStringLiteral("bad.zinto sends bundles to 127.0.0.1:9001, which is not among its destinations.");
    QTest::newRow("bundles to a number") << document(",\"bundles\":[9876]")
                                         << QStringLiteral("bad.zinto sends bundles to a destination that is no text, "
                                                           "which is not among its destinations.");
    QTest::newRow("conditioning a list") << document(",\"conditioning\":[]")
                                         << notASetup + ": \"conditioning\" is not an object.";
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
    file.close();

    Setup setup = sample();
    QString error;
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
    QVERIFY(Setup().save(path, nullptr));
    QFile old(path);
    QVERIFY(old.open(QIODevice::ReadOnly));
    const QByteArray before = old.readAll();
    old.close();

    QString error;
    const QString missing = dir.filePath(QStringLiteral("missing/x.zinto"));
    QVERIFY(!sample().save(missing, &error));
    QVERIFY2(error.startsWith(QStringLiteral("Cannot save ") + missing + ": "), qPrintable(error));
    QVERIFY(!Setup().load(missing, &error));
    QVERIFY2(error.startsWith(QStringLiteral("Cannot read ") + missing + ": "), qPrintable(error));

    // A directory in the file's place: the save fails as a whole.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken.zinto")));
    QVERIFY(!sample().save(dir.filePath(QStringLiteral("taken.zinto")), &error));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), before);
}

void TestSetup::uniqueI2cModules_data()
{
    QTest::addColumn<QStringList>("i2c"); // I2C1..I2C4
    QTest::addColumn<bool>("unique");
    const QString none = Setup::noDevice;
    const QString imu = QStringLiteral("IMU 9DOF");
    const QString accelerometer = QStringLiteral("3-Axis Digital Accelerometer (1.5g)");
    QTest::newRow("none") << QStringList{none, none, none, none} << true;
    QTest::newRow("two different") << QStringList{imu, none, accelerometer, none} << true;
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
    for (int i = 0; i < 4; ++i)
        setup.setModule(QStringLiteral("I2C%1").arg(i + 1), i2c[i]);
    QCOMPARE(setup.uniqueI2cModules(), unique);
}

void TestSetup::receiverPort_data()
{
    QTest::addColumn<QStringList>("destinations");
    QTest::addColumn<int>("port");
    QTest::newRow("default") << Setup().destinations << 9876;
    QTest::newRow("first of several") << QStringList{QStringLiteral("[::1]:57120"), QStringLiteral("h:9000")} << 57120;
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
