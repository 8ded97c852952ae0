/*
 * Checks three things Codegen provides: the connector name made from a connector number and a
 * short name, the test for a used connector, and the list of used connectors with their module
 * records. The first two are static calls driven by tables. The third fills the sixteen
 * assignments, where connector n is entry n - 1, and turns each collected pair back into a name
 * with getConnectorName, so its rows also depend on the naming rules of the first table.
 */
#include "codegen.h"

#include <QTest>

class TestCodegen : public QObject
{
    Q_OBJECT

private slots:
    void connectorName_data();
    void connectorName();
    void isDevice_data();
    void isDevice();
    void collection_data();
    void collection();
};

void TestCodegen::connectorName_data()
{
    QTest::addColumn<int>("connector");
    QTest::addColumn<QString>("shortname");
    QTest::addColumn<QString>("name");
    // The prefix follows from the number: 1 to 4 give A0 to A3, 5 to 11 give D2 to D8 (7 - 3 = 4,
    // hence D4 below), 12 to 15 share I2C, and 16 is UART.
    QTest::newRow("1 A0") << 1 << "Sound" << "A0-Sound";
    QTest::newRow("4 A3") << 4 << "Light" << "A3-Light";
    QTest::newRow("5 D2") << 5 << "Button" << "D2-Button";
    QTest::newRow("11 D8") << 11 << "Touch" << "D8-Touch";
    QTest::newRow("12 I2C") << 12 << "Accelerometer" << "I2C-Accelerometer";
    QTest::newRow("15 I2C") << 15 << "IMU" << "I2C-IMU";
    QTest::newRow("16 UART") << 16 << "GPS" << "UART-GPS";
    QTest::newRow("blank becomes underscore") << 7 << "US Ranger" << "D4-US_Ranger";
    // A short name with %1 in it must come out as it went in; chained arg() calls would let a
    // later call replace it.
    QTest::newRow("placeholders are not substituted") << 1 << "%1%2" << "A0-%1%2";
    QTest::newRow("OSC and Pd specials replaced") << 2 << "a;b,c$d/e#f*g" << "A1-a_b_c_d_e_f_g";
    QTest::newRow("kept punctuation") << 3 << "IR-Prox_1.5%" << "A2-IR-Prox_1.5%";
    // One character that takes two bytes in UTF-8, hence two underscores.
    QTest::newRow("every UTF-8 byte replaced") << 16 << QString::fromUtf8("\xc3\xa9") << "UART-__";
    QTest::newRow("empty record") << 13 << "" << "I2C-";
}

void TestCodegen::connectorName()
{
    QFETCH(int, connector);
    QFETCH(QString, shortname);
    QFETCH(QString, name);
    QCOMPARE(Codegen::getConnectorName(connector, shortname), name);
}

void TestCodegen::isDevice_data()
{
    QTest::addColumn<QString>("assignment");
    QTest::addColumn<bool>("used");
    QTest::newRow("No Device") << "No Device" << false;
    QTest::newRow("lower case") << "no device" << false;
    QTest::newRow("module") << "Sound Sensor" << true;
    // An empty assignment is not the same as "No Device": it counts as used.
    QTest::newRow("empty") << "" << true;
}

void TestCodegen::isDevice()
{
    QFETCH(QString, assignment);
    QFETCH(bool, used);
    QCOMPARE(Codegen::isDevice(assignment), used);
}

void TestCodegen::collection_data()
{
    QTest::addColumn<QStringList>("assigned");   // sixteen assignments, "-" for "No Device"
    QTest::addColumn<QList<int>>("connectors");
    QTest::addColumn<QStringList>("names");   // connector names of the collected entries

    QStringList none;
    for (int i = 0; i < 16; ++i)
        none << "-";
    QTest::newRow("nothing used") << none << QList<int>{} << QStringList{};

    QStringList soundButtonAccelerometer = none;
    soundButtonAccelerometer[0] = "Sound Sensor";
    soundButtonAccelerometer[4] = "Button";
    soundButtonAccelerometer[11] = "3-Axis Digital Accelerometer (1.5g)";
    QTest::newRow("sound, button, accelerometer") << soundButtonAccelerometer << QList<int>{1, 5, 12}
                                    << QStringList{"A0-Sound", "D2-Button", "I2C-Accelerometer"};

    QStringList lower = none;
    lower[2] = "no device";
    lower[15] = "gps";
    QTest::newRow("lower case No Device unused, lower case name found") << lower << QList<int>{16}
                                                                         << QStringList{"UART-GPS"};

    QStringList unknown = none;
    unknown[6] = "Theremin";
    QTest::newRow("unknown name is used with an empty record") << unknown << QList<int>{7} << QStringList{"D4-"};

    QStringList twice = none;
    twice[12] = "IMU 9DOF";
    twice[14] = "IMU 9DOF";
    // Entries are kept per connector, not merged by name, so both I2C connectors appear although
    // their names are equal.
    QTest::newRow("same I2C module twice") << twice << QList<int>{13, 15} << QStringList{"I2C-IMU", "I2C-IMU"};
}

void TestCodegen::collection()
{
    QFETCH(QStringList, assigned);
    QFETCH(QList<int>, connectors);
    QFETCH(QStringList, names);

    Codegen codegen;
    for (int i = 0; i < 16; ++i)
        codegen.assignments[i] = assigned[i] == "-" ? QStringLiteral("No Device") : assigned[i];
    // 256 is only the room held without a heap allocation; the arrays can grow past it.
    QVarLengthArray<int, 256> connectorList;
    QVarLengthArray<Module, 256> moduleList;
    codegen.getConnectorsAndModules(&connectorList, &moduleList);

    // QCOMPARE leaves the function when it fails, so the loop below cannot read moduleList past
    // its end.
    QCOMPARE(connectorList.size(), moduleList.size());
    QList<int> gotConnectors;
    QStringList gotNames;
    for (int i = 0; i < connectorList.size(); ++i) {
        gotConnectors << connectorList[i];
        gotNames << Codegen::getConnectorName(connectorList[i], moduleList[i].shortname);
    }
    QCOMPARE(gotConnectors, connectors);
    QCOMPARE(gotNames, names);
}

QTEST_GUILESS_MAIN(TestCodegen)
#include "tst_codegen.moc"
