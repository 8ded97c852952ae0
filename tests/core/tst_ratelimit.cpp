/*
 * Checks which report rate RateLimit allows for a selection of modules, which connector it blames,
 * and what it tells the user. A second table covers ultrasonic rangers: whether their echo is
 * timed by interrupt or by waiting in the loop, and the note that results. Both tests take a map
 * from connector number to module name and spread it over an assignment array that starts at zero,
 * so connector c is always entry c - 1.
 */
#include "codegen.h"
#include "ratelimit.h"

#include <QtTest>

// Connector number -> module; every other connector "No Device".
using ModulesByConnector = QMap<int, QString>;

class TestRateLimit : public QObject
{
    Q_OBJECT

private slots:
    void check_data();
    void check();
    void echoWaitNote_data();
    void echoWaitNote();
};

void TestRateLimit::check_data()
{
    QTest::addColumn<ModulesByConnector>("selection");
    // "rate" is what the user asks for, "kept" what remains of it, and "connector" the one to
    // blame, with 0 when the rate needs no lowering.
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("kept");
    QTest::addColumn<int>("connector");
    QTest::addColumn<QString>("said"); // part of what the user is told; empty: nothing

    const ModulesByConnector soundButtonAccelerometer{{1, "Sound Sensor"}, {5, "Button"}, {12, "3-Axis Digital Accelerometer (1.5g)"}};
    ModulesByConnector eleven;
    // Connectors 1 to 4 get an analog module and 5 to 11 a digital one, one value each, which
    // makes eleven records.
    for (int c = 1; c <= 11; ++c)
        eleven[c] = c <= 4 ? "Sound Sensor" : "Touch";
    ModulesByConnector all = eleven;
    all[6] = "Ultrasonic Ranger";
    all[12] = all[14] = "3-Axis Digital Accelerometer (1.5g)";
    all[13] = all[15] = "IMU 9DOF";
    all[16] = "GPS";
    ModulesByConnector tenRecords = eleven;
    // Ten records are the most that this table expects to fit one report, so this selection and
    // "eleven" lie on either side of the limit.
    tenRecords.remove(11);

    QTest::newRow("nothing at 1000 Hz") << ModulesByConnector{} << 1000 << 1000 << 0 << "";
    QTest::newRow("sound, button, accelerometer at 1000 Hz") << soundButtonAccelerometer << 1000 << 1000 << 0 << "";
    QTest::newRow("ten records at 1000 Hz: one report a millisecond") << tenRecords << 1000 << 1000 << 0 << "";
    // The eleventh record needs a second report; either analog module
    // loads the board more than a digital one, the last of them is named.
    // The pass itself fits: the values are the cause, not a module.
    QTest::newRow("eleven records at 1000 Hz")
        << eleven << 1000 << 500 << 4 << "their 11 values do not fit one report per millisecond";
    // At 500 Hz there are two milliseconds per pass, enough for the second report.
    QTest::newRow("eleven records at 500 Hz") << eleven << 500 << 500 << 0 << "";
    // Connector 15 is the fourth of the I2C connectors 12 to 15, hence I2C4 in the message.
    QTest::newRow("two IMUs at 1000 Hz") << ModulesByConnector{{13, "IMU 9DOF"}, {15, "IMU 9DOF"}} << 1000 << 500 << 15
                                         << "reading I2C4 (IMU 9DOF) takes too long";
    QTest::newRow("all sixteen at 1000 Hz") << all << 1000 << 200 << 15 << "reading I2C4 (IMU 9DOF) takes too long";
    // The rate that the row above was lowered to must itself pass unchanged.
    QTest::newRow("all sixteen at 200 Hz") << all << 200 << 200 << 0 << "";
}

void TestRateLimit::check()
{
    QFETCH(ModulesByConnector, selection);
    QFETCH(int, rate);
    QFETCH(int, kept);
    QFETCH(int, connector);
    QFETCH(QString, said);

    QString assignments[Codegen::connectorCount];
    // The map holds only the used connectors; value() supplies "No Device" for the others.
    for (int c = 1; c <= Codegen::connectorCount; ++c)
        assignments[c - 1] = selection.value(c, "No Device");
    const Modules modules;
    const RateLimit::Result result = RateLimit::check(modules, assignments, rate);
    QCOMPARE(result.rate, kept);
    QCOMPARE(result.connector, connector);
    const QString told = RateLimit::describe(modules, assignments, rate);
    // contains() is true for an empty search text, so a row that expects silence has to test for
    // an empty message instead.
    QVERIFY2(said.isEmpty() ? told.isEmpty() : told.contains(said), qPrintable(told));
}

void TestRateLimit::echoWaitNote_data()
{
    QTest::addColumn<ModulesByConnector>("selection");
    QTest::addColumn<QList<int>>("waiting"); // connectors whose ranger waits in the loop
    QTest::addColumn<QString>("note");

    const QString ranger = "Ultrasonic Ranger";
    const QString accelerometer = "3-Axis Digital Accelerometer (1.5g)";
    QTest::newRow("no ranger") << ModulesByConnector{{1, "Sound Sensor"}} << QList<int>{} << "";
    // Connectors 5, 6, 10 and 11 are D2, D3, D7 and D8, the four pins on which no ranger has to
    // wait.
    QTest::newRow("rangers on interrupt pins") << ModulesByConnector{{5, ranger}, {6, ranger}, {10, ranger}, {11, ranger}}
                                               << QList<int>{} << "";
    QTest::newRow("ranger on D4")
        << ModulesByConnector{{7, ranger}, {10, ranger}} << QList<int>{7}
        << "The Ultrasonic Ranger on D4 waits for its echo and holds up the board for up to 30 ms once per "
           "measurement. Rangers on D2, D3, D7 or D8 do not.";
    // D2 and D3 are the I2C bus's pins.
    QTest::newRow("rangers on D3 and D5 beside an I2C module")
        << ModulesByConnector{{6, ranger}, {8, ranger}, {12, accelerometer}} << QList<int>{6, 8}
        << "The Ultrasonic Rangers on D3 and D5 wait for their echoes and hold up the board for up to 30 ms once "
           "per measurement each. Rangers on D7 or D8 do not. Nor on D2 or D3 while no I2C module is used.";
}

// The window shows this note; the sketch generator makes the same choice.
void TestRateLimit::echoWaitNote()
{
    QFETCH(ModulesByConnector, selection);
    QFETCH(QList<int>, waiting);
    QFETCH(QString, note);

    QString assignments[Codegen::connectorCount];
    for (int c = 1; c <= Codegen::connectorCount; ++c)
        assignments[c - 1] = selection.value(c, "No Device");
    QCOMPARE(RateLimit::echoWaitNote(Modules(), assignments), note);
    // echoByInterrupt takes the index from zero, while the table lists connector numbers: for the
    // ranger on D4, connector 7, it is asked about 6 and must answer false. Connectors without a
    // ranger are skipped.
    for (int c = 1; c <= Codegen::connectorCount; ++c)
        if (selection.value(c) == "Ultrasonic Ranger")
            QCOMPARE(RateLimit::echoByInterrupt(assignments, c - 1), !waiting.contains(c));
}

QTEST_GUILESS_MAIN(TestRateLimit)
#include "tst_ratelimit.moc"
