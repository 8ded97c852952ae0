// The status stream's "values" lines behind the bridge's pipeline, on a
// scripted clock: a board at 1,000 values a second against lines at most 30
// times a second.
#include "boardevents.h"
#include "conditioning.h"
#include "conditionjson.h"
#include "lineoutput.h"
#include "statusstream.h"
#include "zintoosc.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = ZintoOSC::Clock;
using std::chrono::milliseconds;

// The status stream into a pipe whose lines the test reads back.
class StatusPipe
{
public:
    StatusPipe()
    {
        EXPECT_EQ(::pipe2(fds, O_NONBLOCK), 0);
        output = std::make_unique<LineOutput>(fds[1]);
        stream = std::make_unique<StatusStream>(*output);
    }
    ~StatusPipe()
    {
        ::close(fds[0]);
        ::close(fds[1]);
    }

    // The "values" lines written so far, each sensor 1 entry of them.
    std::vector<QJsonObject> sensorOne()
    {
        std::string text;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0)
            text.append(buffer, std::size_t(n));
        std::vector<QJsonObject> entries;
        for (const QByteArray &line : QByteArray::fromStdString(text).split('\n')) {
            const QJsonObject object = QJsonDocument::fromJson(line).object();
            if (object.value("event").toString() != "values")
                continue;
            for (const QJsonValue &sensor : object.value("sensors").toArray())
                if (sensor.toObject().value("id").toInt() == 1)
                    entries.push_back(sensor.toObject());
        }
        return entries;
    }

    int fds[2];
    std::unique_ptr<LineOutput> output;
    std::unique_ptr<StatusStream> stream;
};

// A sound module at A0 reading 500, but 1023 for two milliseconds from
// spikeMs on, one value and one pass of the reader loop each millisecond.
void playSpike(ZintoOSC &bridge, Clock::time_point start, int spikeMs, int totalMs)
{
    bridge.handle(boardevents::read(0, infoReport(1, "Sound", "f")));
    for (int ms = 0; ms < totalMs; ++ms) {
        const Clock::time_point now = start + milliseconds(ms);
        bridge.handle(boardevents::value(0, 1, 0, ms >= spikeMs && ms < spikeMs + 2 ? 1023.0f : 500.0f, now));
        bridge.tick(now);
    }
}

double first(const QJsonObject &entry, const char *key)
{
    return entry.value(key).toArray().at(0).toDouble();
}

TEST(StatusStreamValues, ATwoMillisecondHitShowsInTheNextLinesMaximum)
{
    StatusPipe status;
    ZintoOSC bridge({status.stream.get()});
    const Clock::time_point start = Clock::now();
    // Lines at 0, 34, 68 ... ms: the hit at 50 and 51 ms lies between two.
    playSpike(bridge, start, 50, 120);

    const std::vector<QJsonObject> entries = status.sensorOne();
    ASSERT_GE(entries.size(), 3u);
    EXPECT_FALSE(entries[0].contains("high")) << "one value since the line before: no extremes";
    int hits = 0;
    for (const QJsonObject &entry : entries) {
        EXPECT_EQ(first(entry, "values"), 500) << "the latest value is never the hit's";
        if (entry.contains("high")) {
            EXPECT_EQ(first(entry, "high"), 1023);
            EXPECT_FALSE(entry.contains("low")) << "the least value was the latest";
            ++hits;
        }
    }
    EXPECT_EQ(hits, 1) << "the hit shows in the one line after it, and only there";
    EXPECT_EQ(first(entries[2], "high"), 1023) << "the line at 68 ms";
}

TEST(StatusStreamValues, AConditionedHitShowsAsSentAndAsRead)
{
    Conditioning conditioning;
    auto config = std::make_shared<ConditioningConfig>();
    std::string error;
    ASSERT_TRUE(readConditioning(R"({"connectors": {"A0": {"channels": {"0": {"in": [0, 1023], "out": [0, 1]}}}}})",
                                 *config, error))
        << error;
    conditioning.setConfig(config);
    StatusPipe status;
    status.stream->showRawBeside(&conditioning);
    ZintoOSC bridge({status.stream.get()});
    bridge.setConditioning(&conditioning);
    playSpike(bridge, Clock::now(), 50, 120);

    int hits = 0;
    for (const QJsonObject &entry : status.sensorOne()) {
        EXPECT_EQ(first(entry, "raw"), 500);
        if (!entry.contains("rawHigh"))
            continue;
        EXPECT_EQ(first(entry, "rawHigh"), 1023);
        EXPECT_EQ(first(entry, "high"), 1) << "the hit mapped";
        ++hits;
    }
    EXPECT_EQ(hits, 1);
}

} // namespace
