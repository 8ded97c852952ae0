/*
 * Checks that conditioning entries survive the way from the file's JSON through ConditioningModel
 * and the widgets of ConditioningDialog and back. read picks one connector's entry out of the
 * file, the dialog shows it and gives it back through model(), and writeInto returns the file's
 * object with that entry brought up to date. Two of the tests also pass the result to
 * readConditioning, which has to accept it. The last two feed values through seen, as reports from
 * a board would, and look at the learned ranges and the MIDI text.
 */
#include "bridgecommand.h"
#include "conditioningdialog.h"
#include "conditioningmodel.h"
#include "conditionjson.h"
#include "modules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTableWidget>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QJsonDocument>
#include <QPushButton>
#include <QLabel>
#include <QtTest>

// The conditioning dialog's model against the bridge's file format, and the
// dialog's widgets against the model.
class TestConditioning : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void entriesOfOthersStay();
    void eachBoardItsOwnEntry();
    void learn();
    void midiOffersAHarmlessController();

private:
    static QJsonObject object(const QString &json) { return QJsonDocument::fromJson(json.toUtf8()).object(); }
    // Compact text with the keys in alphabetical order, as QJsonObject keeps them, so entries can
    // be compared as strings; the expected ones have to be written in that order too.
    static QString text(const QJsonObject &object)
    {
        return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
    }

    Modules modules;
};

// connector counts from 0, so 12 is I2C2. An empty stored means the file has no entry, an empty
// written that the model has nothing to write.
void TestConditioning::roundTrip_data()
{
    QTest::addColumn<int>("connector");
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("stored");  // the connector's entry in the file
    QTest::addColumn<QString>("written"); // the entry as the window writes it back
    QTest::addColumn<double>("inHigh");   // channel 0's input range, prefilled or read
    QTest::addColumn<bool>("midi");

    QTest::newRow("nothing shaped") << 0 << "Rotary Angle Sensor" << "" << "" << 1023.0 << false;
    QTest::newRow("mapped, clamp off, inverted, smoothed")
        << 2 << "Rotary Angle Sensor"
        << R"({"module":"Rotary","channels":{"0":{"in":[10,1000],"out":[0,1],"clamp":false,"invert":true,)"
           R"("smooth":{"minCutoff":1.5,"beta":0.25,"dCutoff":2}}}})"
        << R"({"channels":{"0":{"clamp":false,"in":[10,1000],"invert":true,"out":[0,1],)"
           R"("smooth":{"beta":0.25,"dCutoff":2,"minCutoff":1.5}}},"module":"Rotary"})"
        << 1000.0 << false;
    // No range is stored, so 1023 is prefilled, and it is not written back because the channel is
    // not mapped.
    QTest::newRow("on change with deadband, heartbeat, rate, 14-bit controller")
        << 1 << "Light Sensor"
        << R"({"module":"Light","onChange":true,"heartbeat":1000,"maxRate":60,)"
           R"("channels":{"0":{"deadband":0.5,"midi":{"channel":3,"controller":7,"bits":14}}}})"
        << R"({"channels":{"0":{"deadband":0.5,"midi":{"bits":14,"channel":3,"controller":7}}},)"
           R"("heartbeat":1000,"maxRate":60,"module":"Light","onChange":true})"
        << 1023.0 << true;
    QTest::newRow("note of a button")
        << 4 << "Button" << R"({"module":"Button","channels":{"0":{"midi":{"channel":10,"note":36,"velocity":100}}}})"
        << R"({"channels":{"0":{"midi":{"channel":10,"note":36,"velocity":100}}},"module":"Button"})" << 1.0 << true;
    // "8" with an empty object takes channel 8 out of the "*", which leaves 0 to 7. Only out is
    // given, so each channel's in is filled from the module: 16, 2000 or 1200 either way.
    QTest::newRow("\"*\" for every channel of the IMU, written out per channel")
        << 12 << "IMU 9DOF" << R"({"module":"IMU","channels":{"*":{"out":[-1,1]},"8":{}}})"
        << R"({"channels":{"0":{"in":[-16,16],"out":[-1,1]},"1":{"in":[-16,16],"out":[-1,1]},)"
           R"("2":{"in":[-16,16],"out":[-1,1]},"3":{"in":[-2000,2000],"out":[-1,1]},)"
           R"("4":{"in":[-2000,2000],"out":[-1,1]},"5":{"in":[-2000,2000],"out":[-1,1]},)"
           R"("6":{"in":[-1200,1200],"out":[-1,1]},"7":{"in":[-1200,1200],"out":[-1,1]}},"module":"IMU"})"
        << 16.0 << false;
    QTest::newRow("entry of another module rests") << 0 << "Sound Sensor"
                                                  << R"({"module":"Rotary","channels":{"0":{"out":[0,1]}}})"
                                                  << "" << 1023.0 << false;
}

// Read from a file, shown in the dialog, taken back from its widgets and
// written again: the same entry, and one the bridge reads.
void TestConditioning::roundTrip()
{
    QFETCH(int, connector);
    QFETCH(QString, module);
    QFETCH(QString, stored);
    QFETCH(QString, written);
    QFETCH(double, inHigh);
    QFETCH(bool, midi);

    const Module chosen = modules.moduleForName(module);
    QJsonObject connectors;
    if (!stored.isEmpty())
        connectors.insert(QString::fromStdString(connectorLabel(connector + 1)), object(stored));
    const QJsonObject file{{"connectors", connectors}};

    const ConditioningModel model = ConditioningModel::read(file, connector, chosen);
    QCOMPARE(model.channels.size(), chosen.channels.size());
    QCOMPARE(model.channels[0].inHigh, inHigh);
    ConditioningDialog dialog(model, ConditioningModel(connector, chosen), "test");
    // Nothing was touched, so filling the widgets and reading them back has to lose no digit and
    // add no setting.
    QVERIFY(dialog.model() == model);
    QCOMPARE(text(dialog.model().entry()), written.isEmpty() ? QString("{}") : written);

    const QJsonObject rewritten = dialog.model().writeInto(file);
    QCOMPARE(BridgeCommand::usesMidi(rewritten), midi);
    ConditioningConfig config;
    std::string error;
    QVERIFY2(readConditioning(text(rewritten).toStdString(), config, error), error.c_str());
    // Empty only when nothing was stored either: in the row with another module's entry the model
    // writes nothing, but the stored entry stays in the file.
    QCOMPARE(config.empty(), written.isEmpty() && stored.isEmpty());
}

void TestConditioning::entriesOfOthersStay()
{
    const QJsonObject file = object(R"({"connectors":{"A0-Sound":{"onChange":true},)"
                                    R"("A1":{"module":"Light","maxRate":10}},"later":1})");
    ConditioningModel a1 = ConditioningModel::read(file, 1, modules.moduleForName("Light Sensor"));
    QCOMPARE(a1.maxRate, 10.0);
    // maxRate was all that shaped A1; at 0 nothing is left and the whole entry goes, module name
    // included.
    a1.maxRate = 0;
    QCOMPARE(text(a1.writeInto(file)), QString(R"({"connectors":{"A0-Sound":{"onChange":true}},"later":1})"));
    ConditioningModel a2(2, modules.moduleForName("Rotary Angle Sensor"));
    a2.channels[0].smooth = true;
    QCOMPARE(a2.writeInto(file).value("connectors").toObject().keys(), QStringList({"A0-Sound", "A1", "A2"}));
}

// A named board's connector reads and writes "left/A0", which the bridge
// applies to that board only; the unnamed board's "A0" stays.
void TestConditioning::eachBoardItsOwnEntry()
{
    const Module sound = modules.moduleForName("Sound Sensor");
    const QJsonObject file = object(R"({"connectors":{"A0":{"module":"Sound","maxRate":10},)"
                                    R"("left/A0":{"module":"Sound","maxRate":20}}})");
    QCOMPARE(ConditioningModel::read(file, 0, sound).maxRate, 10.0);
    ConditioningModel left = ConditioningModel::read(file, 0, sound, "left");
    QCOMPARE(left.maxRate, 20.0);
    // There is no entry for "right", and the unnamed board's 10 is not taken in its place.
    QCOMPARE(ConditioningModel::read(file, 0, sound, "right").maxRate, 0.0);

    left.maxRate = 30;
    ConditioningModel right(0, sound, "right");
    right.mute = true;
    // writeInto leaves its argument alone and returns the result, so the two boards' changes have
    // to be chained; writing both into file would lose the first.
    const QJsonObject written = right.writeInto(left.writeInto(file));
    QCOMPARE(text(written), QString(R"({"connectors":{"A0":{"maxRate":10,"module":"Sound"},)"
                                    R"("left/A0":{"maxRate":30,"module":"Sound"},"right/A0":{"module":"Sound","mute":true}}})"));
    ConditioningConfig config;
    std::string error;
    QVERIFY2(readConditioning(text(written).toStdString(), config, error), error.c_str());
    QCOMPARE(config.find("left", 1, "Sound")->maxRate, 30.0);
    QVERIFY(config.find("right", 1, "Sound")->mute);
    QCOMPARE(config.find("", 1, "Sound")->maxRate, 10.0);
}

// Learn widens the input range from the values seen while it is pressed; an
// empty range keeps OK disabled, since the bridge would refuse the file.
void TestConditioning::learn()
{
    const Module accelerometer = modules.moduleForName("3-Axis Digital Accelerometer (1.5g)");
    const ConditioningModel defaults(11, accelerometer);
    ConditioningDialog dialog(defaults, defaults, "test");
    dialog.seen(QVector<float>{0.5f, 0.5f, 0.5f}); // not learning yet
    QVERIFY(dialog.model() == defaults);

    dialog.findChild<QPushButton *>("learnButton")->click();
    // Channel 0 spans -0.4 to 0.2, channel 1 stays at 1.0 and channel 2 has one NaN, which has to
    // be skipped, leaving a single value of 0.5.
    for (const QVector<float> &raw : QVector<QVector<float>>{{0.2f, 1.0f, NAN}, {-0.4f, 1.0f, 0.5f}, {0.1f, 1.0f, 0.5f}})
        dialog.seen(raw);
    // A hit between two reports, only in their extremes, sets the range too.
    StatusValues hit(QVector<float>{0.1f, 1.0f, 0.5f});
    // The last value stays 0.1 and only the high extreme is 0.9, which raises the learned limit
    // from 0.2.
    hit.high[0] = 0.9f;
    dialog.seen(hit);
    const ConditioningModel learned = dialog.model();
    QVERIFY(learned.channels[0].mapped);
    // The reports are floats, and -0.4f as a double is about -0.400000006, which QCOMPARE would
    // not accept for -0.4; the learned limits have to come out rounded.
    QCOMPARE(learned.channels[0].inLow, -0.4);
    QCOMPARE(learned.channels[0].inHigh, 0.9);
    // A channel that never moved keeps its range and stays unmapped.
    QVERIFY(!learned.channels[1].mapped);
    QCOMPARE(learned.channels[1].inHigh, 1.5);
    QVERIFY(!learned.channels[2].mapped);
    QVERIFY(dialog.acceptable());

    // Widgets are named by channel from 0, while the message for the user counts from 1, so map1
    // is "channel 2".
    dialog.findChild<QCheckBox *>("map1")->setChecked(true);
    dialog.findChild<QDoubleSpinBox *>("inHigh1")->setValue(-1.5);
    QVERIFY(!dialog.acceptable());
    // The greyed OK says why, naming the channel.
    QVERIFY(dialog.findChild<QLabel *>("okReason")->text().contains("channel 2"));
    // Undoes both the learned range of channel 0 and the empty one of channel 1.
    dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::RestoreDefaults)->click();
    QVERIFY(dialog.model() == defaults);
    QVERIFY(dialog.acceptable());
}

// Choosing a controller offers general purpose and undefined numbers, never
// Bank Select (0, with 32 its 14-bit pair), one per channel.
void TestConditioning::midiOffersAHarmlessController()
{
    const Module imu = modules.moduleForName("IMU 9DOF");
    const ConditioningModel defaults(12, imu);
    for (int c = 0; c < defaults.channels.size(); ++c)
        QCOMPARE(defaults.channels[c].midiNumber, 16 + c);
    // An entry without MIDI keeps what is offered.
    const QJsonObject file = object(R"({"connectors":{"I2C2":{"channels":{"0":{"deadband":0.5}}}}})");
    QCOMPARE(ConditioningModel::read(file, 12, imu).channels[0].midiNumber, 16);

    ConditioningDialog dialog(defaults, defaults, "test");
    // The first box belongs to channel 0, and its entry 2 is the 14-bit controller: 16 carries the
    // upper part of the value and 16 + 32 = 48 the lower.
    dialog.findChild<QTableWidget *>("midiTable")->findChild<QComboBox *>()->setCurrentIndex(2);
    dialog.seen(QVector<float>(9, 1.0f));
    QVERIFY2(dialog.midiSent(0).startsWith("CC 16/48: "), qPrintable(dialog.midiSent(0)));
}

// The dialog's widgets need a full QApplication, which this main creates.
QTEST_MAIN(TestConditioning)
#include "tst_conditioning.moc"
