/*
 * Checks the arguments that BridgeCommand::arguments builds from a SetupModel, and the change
 * signals and title of that model. The table-driven tests turn each row into a Setup, load it into
 * a new model with reset, apply the row's choices through the model's setters and compare the
 * whole argument list, so order counts as much as content. The last test works on the model alone
 * and repeats each edit to tell a real change from a repeated value.
 */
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
    void oscQueryArguments_data();
    void oscQueryArguments();
    void modelTellsEachChange();
};

namespace {

// Holds one controller assignment, which is what makes --midi appear once the file is written; the
// model test below reuses it as a conditioning that differs from the empty one.
const QString midiConditioning =
    R"({"connectors":{"A0":{"module":"Sound","channels":{"0":{"midi":{"channel":1,"controller":7}}}}}})";

} // namespace

// A row streams its values in the order the columns are added here, and each type must match the
// column's, so a new column means a new value in the same place of each row.
void TestBridgeCommand::arguments_data()
{
    QTest::addColumn<QStringList>("modules");      // LABEL=Module
    QTest::addColumn<int>("rate");
    // Empty: the default; "bundles " before one: it receives bundles.
    QTest::addColumn<QStringList>("destinations");
    QTest::addColumn<QString>("conditioning");
    // What the board menu did, in order: "simulate", "record FILE",
    // "play FILE", "loop off".
    QTest::addColumn<QStringList>("board");
    QTest::addColumn<QString>("file");             // where the conditioning was written
    QTest::addColumn<QString>("setupFile");        // where the set-up was written for a recording
    QTest::addColumn<QStringList>("expected");

    const QStringList base{"--status", "--to", "127.0.0.1:9876"};
    const QStringList config{"--config", "/c/conditioning.json"};
    const QStringList simulate{"simulate"};
    const QStringList eleven{"A0=Light Sensor", "A1=Light Sensor", "A2=Light Sensor", "A3=Light Sensor",
                             "D2=Button",       "D3=Button",       "D4=Button",       "D5=Button",
                             "D6=Button",       "D7=Button",       "D8=Button"};
    QStringList elevenSimulated;
    for (const QString &module : eleven)
        elevenSimulated << "--simulate" << module;

    QTest::newRow("fresh") << QStringList() << 100 << QStringList() << "{}" << QStringList() << "" << "" << base;
    // --config follows from the path alone: the conditioning here is empty and the option still
    // appears.
    QTest::newRow("conditioning file") << QStringList() << 100 << QStringList() << "{}" << QStringList()
                                       << "/c/conditioning.json" << "" << base + config;
    QTest::newRow("destinations in order")
        << QStringList() << 100 << QStringList{"[::1]:9001", "studio.local:7000"} << "{}" << QStringList() << ""
        << "" << QStringList{"--status", "--to", "[::1]:9001", "--to", "studio.local:7000"};
    QTest::newRow("bundle destinations among plain ones")
        << QStringList() << 100 << QStringList{"bundles 127.0.0.1:57120", "[::1]:9001", "bundles studio.local:7400"}
        << "{}" << QStringList() << "" << ""
        << QStringList{"--status", "--bundle-to", "127.0.0.1:57120", "--to", "[::1]:9001", "--bundle-to",
                       "studio.local:7400"};
    QTest::newRow("MIDI assigned") << QStringList{"A0=Sound Sensor"} << 100 << QStringList() << midiConditioning
                                   << QStringList() << "/c/conditioning.json" << ""
                                   << base + config + QStringList{"--midi"};
    // The bridge would open MIDI for assignments it never reads.
    QTest::newRow("MIDI assigned, file not written") << QStringList{"A0=Sound Sensor"} << 100 << QStringList()
                                                     << midiConditioning << QStringList() << "" << "" << base;
    // Neither the module nor the rate of 200 reaches the command line, since both are passed only
    // for a simulated board.
    QTest::newRow("modules chosen, not simulated")
        << QStringList{"A0=Sound Sensor"} << 200 << QStringList() << "{}" << QStringList() << "" << "" << base;
    // I2C1 is chosen first here but comes last in the result, after A0 and D2.
    QTest::newRow("simulated in connector order")
        << QStringList{"I2C1=3-Axis Digital Accelerometer (1.5g)", "A0=Sound Sensor", "D2=Button"} << 200
        << QStringList() << "{}" << simulate << "" << ""
        << base + QStringList{"--simulate", "A0=Sound Sensor", "--simulate", "D2=Button", "--simulate",
                              "I2C1=3-Axis Digital Accelerometer (1.5g)", "--rate", "200"};
    // Nothing to play: no --rate without --simulate (the bridge refuses that).
    QTest::newRow("simulated, nothing chosen")
        << QStringList() << 500 << QStringList() << "{}" << simulate << "" << "" << base;
    // As the board would play it: eleven values need two reports a pass.
    QTest::newRow("simulated beyond what the board keeps")
        << eleven << 1000 << QStringList() << "{}" << simulate << "" << ""
        << base + elevenSimulated + QStringList{"--rate", "500"};

    // Recording and playing.
    QTest::newRow("board recorded with its set-up")
        << QStringList{"A0=Sound Sensor"} << 100 << QStringList() << "{}" << QStringList{"record /r/take.zrec"}
        << "/c/conditioning.json" << "/t/recording.zinto"
        << base + config + QStringList{"--record", "/r/take.zrec", "--setup", "/t/recording.zinto"};
    // Simulating and recording go together, unlike either of them with playing; the simulation's
    // options come first.
    QTest::newRow("simulated board recorded")
        << QStringList{"A0=Sound Sensor"} << 200 << QStringList() << "{}"
        << QStringList{"simulate", "record /r/take.zrec"} << "" << "/t/recording.zinto"
        << base + QStringList{"--simulate", "A0=Sound Sensor", "--rate", "200", "--record", "/r/take.zrec",
                              "--setup", "/t/recording.zinto"};
    QTest::newRow("recorded, set-up not written") << QStringList() << 100 << QStringList() << "{}"
                                                  << QStringList{"record /r/take.zrec"} << "" << ""
                                                  << base + QStringList{"--record", "/r/take.zrec"};
    // Shaping works on the played values as on the board's.
    QTest::newRow("played, looping by default")
        << QStringList{"A0=Sound Sensor"} << 100 << QStringList() << midiConditioning
        << QStringList{"play /r/take.zrec"} << "/c/conditioning.json" << "/t/recording.zinto"
        << base + config + QStringList{"--midi", "--replay", "/r/take.zrec", "--loop"};
    QTest::newRow("played once") << QStringList() << 100 << QStringList() << "{}"
                                 << QStringList{"play /r/take.zrec", "loop off"} << "" << ""
                                 << base + QStringList{"--replay", "/r/take.zrec"};
    // Each source ends the one it excludes: the latest choice plays.
    QTest::newRow("playing ends simulating and recording")
        << QStringList{"A0=Sound Sensor"} << 100 << QStringList() << "{}"
        << QStringList{"simulate", "record /r/take.zrec", "play /r/other.zrec"} << "" << "/t/recording.zinto"
        << base + QStringList{"--replay", "/r/other.zrec", "--loop"};
    QTest::newRow("simulating ends playing")
        << QStringList{"A0=Sound Sensor"} << 100 << QStringList() << "{}"
        << QStringList{"play /r/take.zrec", "simulate"} << "" << ""
        << base + QStringList{"--simulate", "A0=Sound Sensor", "--rate", "100"};
    QTest::newRow("recording ends playing")
        << QStringList() << 100 << QStringList() << "{}" << QStringList{"play /r/take.zrec", "record /r/new.zrec"}
        << "" << "" << base + QStringList{"--record", "/r/new.zrec"};
}

// Builds the set-up from the row's strings, applies the board choices to the model in order and
// compares the full list. The choices come after reset because they belong to the model and not to
// Setup.
void TestBridgeCommand::arguments()
{
    QFETCH(QStringList, modules);
    QFETCH(int, rate);
    QFETCH(QStringList, destinations);
    QFETCH(QString, conditioning);
    QFETCH(QStringList, board);
    QFETCH(QString, file);
    QFETCH(QString, setupFile);
    QFETCH(QStringList, expected);
    Setup setup;
    // Splits at the first equals sign: "A0=Sound Sensor" gives "A0" and "Sound Sensor". A label or
    // module that setModule refuses fails the row here instead of showing up as a missing argument
    // later.
    for (const QString &assignment : modules)
        QVERIFY(setup.setModule(assignment.section('=', 0, 0), assignment.section('=', 1)));
    setup.sampleRate = rate;
    if (!destinations.isEmpty())
        setup.destinations.clear();
    for (const QString &destination : destinations) {
        setup.destinations << destination.section(' ', -1);
        // A bundle destination stands in both lists: destinations keeps its place in the order,
        // bundleDestinations marks it for --bundle-to.
        if (destination.startsWith("bundles "))
            setup.bundleDestinations << destination.section(' ', -1);
    }
    setup.conditioning = QJsonDocument::fromJson(conditioning.toUtf8()).object();
    SetupModel model;
    model.reset(setup, QString());
    for (const QString &choice : board) {
        // Everything after the first space, so "record /r/take.zrec" gives "/r/take.zrec"; empty
        // for "simulate", which takes no argument.
        const QString argument = choice.section(' ', 1);
        if (choice == "simulate")
            model.setSimulate(true);
        else if (choice == "loop off")
            model.setLoop(false);
        else if (choice.startsWith("record "))
            model.setRecordFile(argument);
        else if (choice.startsWith("play "))
            model.setPlayFile(argument);
        else
            QFAIL(qPrintable(choice));
    }
    // The empty last argument leaves OSCQuery off, which is why none of the rows expects
    // --oscquery.
    QCOMPARE(BridgeCommand::arguments(Modules(), model, {file, setupFile}, {}), expected);
}

void TestBridgeCommand::oscQueryArguments_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("beyondThisComputer");
    QTest::addColumn<bool>("simulate");
    QTest::addColumn<QStringList>("expected");

    const QStringList base{"--status", "--to", "127.0.0.1:9876"};
    const QStringList simulated{"--simulate", "A0=Sound Sensor", "--rate", "100"};
    QTest::newRow("off") << false << 9877 << false << false << base;
    // The port and the opening are kept for when it is on again.
    QTest::newRow("off, opening kept") << false << 5000 << true << false << base;
    QTest::newRow("this computer only") << true << 9877 << false << false
                                        << base + QStringList{"--oscquery", "9877"};
    QTest::newRow("open to the network") << true << 65535 << true << false
                                         << base + QStringList{"--oscquery", "65535", "--oscquery-listen", "0.0.0.0"};
    QTest::newRow("beside the simulated board")
        << true << 1 << false << true << base + simulated + QStringList{"--oscquery", "1"};
}

// Chooses a Sound Sensor in all rows, though it shows only where the board is simulated; the rate
// of 100 expected there is the set-up's default, as none is set here.
void TestBridgeCommand::oscQueryArguments()
{
    QFETCH(bool, on);
    QFETCH(int, port);
    QFETCH(bool, beyondThisComputer);
    QFETCH(bool, simulate);
    QFETCH(QStringList, expected);
    Setup setup;
    QVERIFY(setup.setModule("A0", "Sound Sensor"));
    SetupModel model;
    model.reset(setup, QString());
    model.setSimulate(simulate);
    BridgeCommand::OscQuery oscQuery;
    oscQuery.on = on;
    oscQuery.port = quint16(port);
    oscQuery.beyondThisComputer = beyondThisComputer;
    QCOMPARE(BridgeCommand::arguments(Modules(), model, {}, oscQuery), expected);
}

// Every field marks the set-up modified and is told once; setting what is
// already there tells nothing; the simulate switch is no part of the set-up.
void TestBridgeCommand::modelTellsEachChange()
{
    SetupModel model;
    QSignalSpy changed(&model, &SetupModel::changed);
    // Each entry is run twice in a row, so it has to set fixed values: an edit that toggled or
    // appended would count as a second change. The fourth names the default address again and
    // differs only in its bundle mark, which has to count as a change.
    const std::function<void()> edits[] = {
        [&] { model.setModule("D4", "Button"); },
        [&] { model.setSampleRate(500); },
        [&] { model.setDestinations({"127.0.0.1:9000"}); },
        [&] { model.setDestinations({"127.0.0.1:9876"}, {"127.0.0.1:9876"}); },
        [&] { model.setConditioning(QJsonDocument::fromJson(midiConditioning.toUtf8()).object()); },
        [&] {
            // Two modules and a rate change together, yet takeSelection has to signal once, not
            // three times.
            Setup recorded;
            recorded.setModule("A0", "Sound Sensor");
            recorded.setModule("D2", "Button");
            recorded.sampleRate = 200;
            model.takeSelection(recorded);
        },
    };
    for (const auto &edit : edits) {
        model.reset(Setup(), "/s/stage.zinto");
        // Drops whatever reset itself signalled, so the counts below belong to the edit alone.
        changed.clear();
        QCOMPARE(model.title(), QString("stage.zinto - ZINTOprog"));
        edit();
        QCOMPARE(changed.count(), 1);
        QVERIFY(model.isModified());
        QCOMPARE(model.title(), QString("*stage.zinto - ZINTOprog"));
        edit();
        QCOMPARE(changed.count(), 1);
    }
    // What the board plays or records is no part of the set-up either.
    model.reset(Setup(), QString());
    changed.clear();
    // The order matters, because the model is not reset between them: recording ends the playing
    // chosen first, and simulating then leaves the recording on. The checks after the loop rely on
    // that.
    const std::function<void()> choices[] = {
        [&] { model.setPlayFile("/r/take.zrec"); },
        [&] { model.setLoop(false); },
        [&] { model.setRecordFile("/r/new.zrec"); },
        [&] { model.setSimulate(true); },
    };
    for (const auto &choice : choices) {
        // Counted from here since the signals add up across the choices; the second call repeats
        // the value and has to add nothing.
        const int before = changed.count();
        choice();
        choice();
        QCOMPARE(changed.count(), before + 1);
    }
    QVERIFY(!model.isModified());
    QCOMPARE(model.recordFile(), QString("/r/new.zrec"));
    QCOMPARE(model.playFile(), QString());
    // With neither a path nor a change the title is the program's name alone.
    QCOMPARE(model.title(), QString("ZINTOprog"));
    model.setModule("A0", "Sound Sensor");
    // Saving clears the modified mark the module just set and takes the new file name into the
    // title.
    model.markSaved("/s/new.zinto");
    QCOMPARE(model.title(), QString("new.zinto - ZINTOprog"));
    QVERIFY(model.simulate());
}

QTEST_GUILESS_MAIN(TestBridgeCommand)
#include "tst_bridgecommand.moc"
