// The OSCQuery namespace as the pipeline builds it: nodes that come and go
// with modules and board names (told to the listener in order), and ranges
// that follow the conditioning.
#include "boardevents.h"
#include "conditioning.h"
#include "namespacelistener.h"
#include "oscnamespace.h"
#include "reports.h"
#include "zintoosc.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Additions and removals share one list, so a test can check their order relative to each other.
// Values are ignored.
class ChangeLog : public NamespaceListener
{
public:
    void pathAdded(const std::string &path, const std::string &) override { changes.push_back("added " + path); }
    void pathRemoved(const std::string &path) override { changes.push_back("removed " + path); }
    void values(const std::string &, const std::vector<float> &) override {}

    std::vector<std::string> changes;
};

// Drives a bridge with made-up board events and looks at the namespace it fills. The members'
// order matters: the namespace takes a pointer to the conditioning and the bridge one to the
// namespace, so each is declared after what it points to.
class Namespace : public testing::Test
{
protected:
    Namespace() { space.setListener(&log); }

    void opened(int board, const std::string &path) { bridge.handle(boardevents::opened(board, path)); }
    void removed(int board) { bridge.handle(boardevents::removed(board)); }
    void read(int board, const Report &bytes) { bridge.handle(boardevents::read(board, bytes)); }
    // Empties the log as it returns it, so each expectation covers just the changes since the
    // previous call.
    std::vector<std::string> taken()
    {
        std::vector<std::string> changes;
        changes.swap(log.changes);
        return changes;
    }
    // Anything but a found node gives an empty object, so isEmpty() holds for a path that is gone
    // as well as for an attribute without a value.
    QJsonObject node(const std::string &path, const std::string &attribute = {})
    {
        std::string json;
        if (space.describe(path, attribute, json) != OscNamespace::Found::Node)
            return {};
        return QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
    }

    Conditioning conditioning;
    OscNamespace space{&conditioning};
    ChangeLog log;
    ZintoOSC bridge{{&space}};
};

TEST_F(Namespace, BoardsNamedLateOrFirstMoveOnlyTheirOwnNodes)
{
    opened(0, "/dev/hidraw1");
    read(0, infoReport(1, "Sound", "f"));
    // A second board that names itself first: the unnamed board's node stays.
    opened(1, "/dev/hidraw2");
    read(1, boardNameReport("left"));
    read(1, infoReport(1, "Sound", "f"));
    read(1, infoReport(5, "Button", "b"));
    // The container "left" is announced with its first sensor already in it, so left/A0-Sound has
    // no entry of its own; the button comes later and has one.
    EXPECT_EQ(taken(), (std::vector<std::string>{"added /zinto/A0-Sound", "added /zinto/left",
                                                 "added /zinto/left/D2-Button"}));
    // The unnamed board names itself after its sensors: they move.
    read(0, boardNameReport("right"));
    // The change of name is looked for after a tick here, while the second renaming below shows
    // without one. Again the sensor inside the new container is not listed separately.
    bridge.tick(ZintoOSC::Clock::now());
    EXPECT_EQ(taken(), (std::vector<std::string>{"added /zinto/right", "removed /zinto/A0-Sound"}));
    // Renamed again: the old container goes at once, as one node.
    read(0, boardNameReport("centre"));
    EXPECT_EQ(taken(), (std::vector<std::string>{"removed /zinto/right", "added /zinto/centre"}));
    removed(1);
    EXPECT_EQ(taken(), (std::vector<std::string>{"removed /zinto/left"}));
    EXPECT_EQ(node("/zinto").value("CONTENTS").toObject().keys(), QStringList{"centre"});
}

TEST_F(Namespace, AnotherModuleOnAConnectorReplacesItsNode)
{
    opened(0, "/dev/hidraw1");
    read(0, infoReport(1, "Sound", "f"));
    // Gives the first module a value, so that the check after the swap can tell whether the next
    // module on the connector inherits it.
    read(0, valueReport({{1, 0, 300}}));
    EXPECT_EQ(node("/zinto/A0-Sound", "VALUE"), (QJsonObject{{"VALUE", QJsonArray{300}}}));
    // The same sensor number under another name: the old path must go before the new one comes.
    read(0, infoReport(1, "Light", "f"));
    EXPECT_EQ(taken(), (std::vector<std::string>{"added /zinto/A0-Sound", "removed /zinto/A0-Sound",
                                                 "added /zinto/A0-Light"}));
    // Not measured yet: no value rather than the table's zero.
    EXPECT_TRUE(node("/zinto/A0-Light", "VALUE").isEmpty());
    EXPECT_TRUE(node("/zinto/A0-Sound").isEmpty());
}

TEST_F(Namespace, RangesFollowTheConditioning)
{
    opened(0, "/dev/hidraw1");
    read(0, infoReport(1, "Sound", "f"));
    // Qt's conversions turn a missing RANGE into an empty array and then an empty object, which is
    // what the unclamped case compares with.
    const auto range = [this] { return node("/zinto/A0-Sound", "RANGE").value("RANGE").toArray().at(0).toObject(); };
    // Without a configuration the range is that of the raw analog value.
    EXPECT_EQ(range(), (QJsonObject{{"MIN", 0}, {"MAX", 1023}}));

    struct Case
    {
        const char *name;
        ConditionRange output;
        bool clamp;
        QJsonObject range;
    };
    // An output falling from 1 to -1 is still told as MIN -1 and MAX 1, smaller end first. Without
    // the clamp, values may pass either end, so no bounds are given.
    const Case cases[] = {
        {"falling_scale", {1.0, -1.0}, true, {{"MIN", -1}, {"MAX", 1}}},
        {"unclamped_has_no_bounds", {0.0, 127.0}, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new configuration for each case, so nothing set for one carries over to the next.
        auto config = std::make_shared<ConditioningConfig>();
        ChannelConditioning &channel = config->byName["A0-Sound"].channels[0];
        channel.mapped = true;
        channel.output = c.output;
        channel.clamp = c.clamp;
        conditioning.setConfig(config);
        // The configuration was handed to the conditioning stage alone; the tick gives the
        // pipeline its turn before the range is read.
        bridge.tick(ZintoOSC::Clock::now());
        EXPECT_EQ(range(), c.range);
    }
    // Taking the configuration away must bring the raw range back, not leave the last case's.
    conditioning.setConfig(nullptr);
    bridge.tick(ZintoOSC::Clock::now());
    EXPECT_EQ(range(), (QJsonObject{{"MIN", 0}, {"MAX", 1023}}));
}

} // namespace
