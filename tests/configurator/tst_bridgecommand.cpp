#include "bridgecommand.h"
#include "modules.h"
#include "setupmodel.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

// The bridge's command line as a function of the set-up model, and the
// model's own bookkeeping: what marks it modified and what it tells.
class TestBridgeCommand : public QObject
{
    Q_OBJECT

private slots:
    void arguments_data();
    void arguments();
    void modelTellsEachChange();
};

namespace {

const QString midiConditioning =
    R"({"connectors":{"A0":{"module":"Sound","channels":{"0":{"midi":{"channel":1,"controller":7}}}}}})";

} // namespace

void TestBridgeCommand::arguments_data()
{
    QTest::addColumn<QStringList>("modules");      // LABEL=Module
    QTest::addColumn<int>("rate");
    QTest::addColumn<QStringList>("destinations"); // empty: the default
    QTest::addColumn<QString>("conditioning");
    QTest::addColumn<bool>("simulate");
    QTest::addColumn<QString>("file");             // where the conditioning was written
    QTest::addColumn<QStringList>("expected");

    const QStringList base{"--status", "--to", "127.0.0.1:9876"};
    const QStringList config{"--config", "/c/conditioning.json"};
    const QStringList eleven{"A0=Light Sensor", "A1=Light Sensor", "A2=Light Sensor", "A3=Light Sensor",
                             "D2=Button",       "D3=Button",       "D4=Button",       "D5=Button",
                             "D6=Button",       "D7=Button",       "D8=Button"};
    QStringList elevenSimulated;
    for (const QString &module : eleven)
        elevenSimulated << "--simulate" << module;

    QTest::newRow("fresh") << QStringList() << 100 << QStringList() << "{}" << false << "" << base;
    QTest::newRow("conditioning file") << QStringList() << 100 << QStringList() << "{}" << false
                                       << "/c/conditioning.json" << base + config;
    QTest::newRow("destinations in order")
        << QStringList() << 100 << QStringList{"[::1]:9001", "studio.local:7000"} << "{}" << false << ""
        << QStringList{"--status", "--to", "[::1]:9001", "--to", "studio.local:7000"};
    QTest::newRow("MIDI assigned") << QStringList{"A0=Sound Sensor"} << 100 << QStringList() << midiConditioning
                                   << false << "/c/conditioning.json" << base + config + QStringList{"--midi"};
    // The bridge would open MIDI for assignments it never reads.
    QTest::newRow("MIDI assigned, file not written")
        << QStringList{"A0=Sound Sensor"} << 100 << QStringList() << midiConditioning << false << "" << base;
    QTest::newRow("modules chosen, not simulated")
        << QStringList{"A0=Sound Sensor"} << 200 << QStringList() << "{}" << false << "" << base;
    QTest::newRow("simulated in connector order")
        << QStringList{"I2C1=3-Axis Digital Accelerometer (1.5g)", "A0=Sound Sensor", "D2=Button"} << 200
        << QStringList() << "{}" << true << ""
        << base + QStringList{"--simulate", "A0=Sound Sensor", "--simulate", "D2=Button", "--simulate",
                              "I2C1=3-Axis Digital Accelerometer (1.5g)", "--rate", "200"};
    // Nothing to play: no --rate without --simulate (the bridge refuses that).
    QTest::newRow("simulated, nothing chosen") << QStringList() << 500 << QStringList() << "{}" << true << "" << base;
    // As the board would play it: eleven values need two reports a pass.
    QTest::newRow("simulated beyond what the board keeps")
        << eleven << 1000 << QStringList() << "{}" << true << ""
        << base + elevenSimulated + QStringList{"--rate", "500"};
}

void TestBridgeCommand::arguments()
{
    QFETCH(QStringList, modules);
    QFETCH(int, rate);
    QFETCH(QStringList, destinations);
    QFETCH(QString, conditioning);
    QFETCH(bool, simulate);
    QFETCH(QString, file);
    QFETCH(QStringList, expected);
    Setup setup;
    for (const QString &assignment : modules)
        QVERIFY(setup.setModule(assignment.section('=', 0, 0), assignment.section('=', 1)));
    setup.sampleRate = rate;
    if (!destinations.isEmpty())
        setup.destinations = destinations;
    setup.conditioning = QJsonDocument::fromJson(conditioning.toUtf8()).object();
    QCOMPARE(BridgeCommand::arguments(Modules(), setup, simulate, file), expected);
}

// Every field marks the set-up modified and is told once; setting what is
// already there tells nothing; the simulate switch is no part of the set-up.
void TestBridgeCommand::modelTellsEachChange()
{
    SetupModel model;
    QSignalSpy changed(&model, &SetupModel::changed);
    const std::function<void()> edits[] = {
        [&] { model.setModule("D4", "Button"); },
        [&] { model.setSampleRate(500); },
        [&] { model.setDestinations({"127.0.0.1:9000"}); },
        [&] { model.setConditioning(QJsonDocument::fromJson(midiConditioning.toUtf8()).object()); },
    };
    for (const auto &edit : edits) {
        model.reset(Setup(), "/s/stage.zinto");
        changed.clear();
        QCOMPARE(model.title(), QString("stage.zinto - ZINTOprog"));
        edit();
        QCOMPARE(changed.count(), 1);
        QVERIFY(model.isModified());
        QCOMPARE(model.title(), QString("*stage.zinto - ZINTOprog"));
        edit();
        QCOMPARE(changed.count(), 1);
    }
    model.reset(Setup(), QString());
    changed.clear();
    model.setSimulate(true);
    QCOMPARE(changed.count(), 1);
    QVERIFY(!model.isModified());
    QCOMPARE(model.title(), QString("ZINTOprog"));
    model.setModule("A0", "Sound Sensor");
    model.markSaved("/s/new.zinto");
    QCOMPARE(model.title(), QString("new.zinto - ZINTOprog"));
    QVERIFY(model.simulate());
}

QTEST_GUILESS_MAIN(TestBridgeCommand)
#include "tst_bridgecommand.moc"
