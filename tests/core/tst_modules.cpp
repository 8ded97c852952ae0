/*
 * Pins down the module catalogue that a default-constructed Modules holds: how many modules each
 * kind of connector offers, which come first and last, and what a few whole records contain.
 * Lookup by display name is checked apart from that, with names that differ in case and with names
 * that match nothing. The numbers and texts are those of the catalogue itself, so editing the
 * catalogue means editing them too.
 */
#include "modules.h"

#include <QTest>

class TestModules : public QObject
{
    Q_OBJECT

private slots:
    void shippedCatalogueLists();
    void shippedCatalogueRecords();
    void lookupIgnoresCase_data();
    void lookupIgnoresCase();
};

namespace {

// Joins the five fields so that one comparison covers a whole record and a failure prints all of
// it.
QString describe(const Module &m)
{
    return QStringList{m.code, m.type, m.channels, m.name, m.shortname}.join(QLatin1Char('|'));
}

} // namespace

void TestModules::shippedCatalogueLists()
{
    const Modules modules;
    // 21 + 14 + 2 + 1 = 38, so the four lists together account for the whole catalogue. A new
    // module changes this total and the size of its list.
    QCOMPARE(modules.all().size(), 38);
    const auto analog = modules.analogSensors();
    const auto digital = modules.digitalSensors();
    const auto i2c = modules.i2cSensors();
    const auto uart = modules.uartSensors();
    QCOMPARE(analog.size(), 21);
    QCOMPARE(digital.size(), 14);
    QCOMPARE(i2c.size(), 2);
    QCOMPARE(uart.size(), 1);
    QCOMPARE(analog.first(), QStringLiteral("Sound Sensor"));
    QCOMPARE(analog.last(), QStringLiteral("Moisture Sensor"));
    QCOMPARE(digital.first(), QStringLiteral("Water Sensor"));
    QCOMPARE(digital.last(), QStringLiteral("Ultrasonic Ranger"));
    QCOMPARE(i2c.first(), QStringLiteral("3-Axis Digital Accelerometer (1.5g)"));
    QCOMPARE(i2c.last(), QStringLiteral("IMU 9DOF"));
    QCOMPARE(uart.first(), QStringLiteral("GPS"));
}

void TestModules::shippedCatalogueRecords()
{
    const Modules modules;
    // "name" before "channels", and the Switch's extra "output" element.
    QCOMPARE(describe(modules.moduleForName("IMU 9DOF")), QStringLiteral("imu-9dof.h|i2c|fffffffff|IMU 9DOF|IMU"));
    QCOMPARE(describe(modules.moduleForName("Switch")), QStringLiteral("digital-generic.h|digital|b|Switch|Switch"));
    QCOMPARE(describe(modules.moduleForName("Ultrasonic Ranger")),
             QStringLiteral("us-ranger.h|digital|b|Ultrasonic Ranger|US Ranger"));
    QCOMPARE(describe(modules.moduleForName("Gas Sensor (MQ-2/3/5/9)")),
             QStringLiteral("analog-generic.h|analog|f|Gas Sensor (MQ-2/3/5/9)|Gas"));
    // Two modules share the short name "Light"; both are found by display name.
    QCOMPARE(modules.moduleForName("Light Sensor").shortname, QStringLiteral("Light"));
    QCOMPARE(modules.moduleForName("Digital Light Sensor").type, QStringLiteral("digital"));
}

void TestModules::lookupIgnoresCase_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shortname");
    QTest::newRow("exact") << "Sound Sensor" << "Sound";
    QTest::newRow("lower case") << "sound sensor" << "Sound";
    QTest::newRow("upper case") << "GPS" << "GPS";
    QTest::newRow("No Device") << "No Device" << "";
    QTest::newRow("empty") << "" << "";
    // The name is not trimmed before the comparison, so one extra blank means no match.
    QTest::newRow("trailing blank") << "Sound Sensor " << "";
}

void TestModules::lookupIgnoresCase()
{
    QFETCH(QString, name);
    QFETCH(QString, shortname);
    const Modules modules;
    const Module m = modules.moduleForName(name);
    QCOMPARE(m.shortname, shortname);
    // A name that is not found must give a record with every field empty, not just an empty short
    // name.
    if (shortname.isEmpty())
        QCOMPARE(describe(m), QStringLiteral("||||"));
}

QTEST_GUILESS_MAIN(TestModules)
#include "tst_modules.moc"
