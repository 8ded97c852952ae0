/*
 * Turns the boards' events into calls on the sinks. handle() takes one event; a report in it goes
 * through boardReport() to store(), announce() or nameBoard(), and a value that completes a
 * sensor's set goes on through sendValues() and deliver(). tick() joins that path at deliver(),
 * with conditioned values that fall due without a report. Both work on the same boards, counters
 * and conditioning stage without a lock, so their calls must not overlap. Boards are found by
 * number, but the conditioning stage and the sensors' addresses go by name, so two boards in use
 * must not share one.
 */
#include "zintoosc.h"

#include "boardname.h"
#include "conditioning.h"
#include "connectors.h"
#include "hidreport.h"

#include <cmath>

ZintoOSC::ZintoOSC(std::vector<Sink *> sinks)
    : sinks(std::move(sinks)), events([this](const BoardEvent &event) { handle(event); },
                                      [this](Clock::time_point now) { tick(now); })
{
}

ZintoOSC::~ZintoOSC() = default;

void ZintoOSC::post(std::function<void()> work)
{
    BoardEvent event;
    event.kind = BoardEvent::Kind::Work;
    event.work = std::move(work);
    events.push(std::move(event));
}

void ZintoOSC::handle(const BoardEvent &event)
{
    using Kind = BoardEvent::Kind;
    switch (event.kind) {
    case Kind::Report:
        boardReport(event.board, event.report, event.time);
        break;
    case Kind::Opened: {
        // A number opened again after its board was removed (a played
        // recording gives numbers again) is a new board.
        Board &opened = board(event.board);
        if (opened.removed)
            opened = Board{};
        opened.path = event.text;
        for (Sink *sink : sinks)
            sink->boardOpened(event.text);
        break;
    }
    case Kind::Lost:
        for (Sink *sink : sinks)
            sink->boardLost(event.text);
        break;
    case Kind::Waiting:
        for (Sink *sink : sinks)
            sink->waitingForBoard(event.text, event.holderPid);
        break;
    case Kind::Failure:
        failure(event.text);
        break;
    case Kind::Removed: {
        Board &removed = board(event.board);
        // The entry stays, as the numbers are indexes into boards; the flag takes it out of name
        // claims, the tick and the list in counts().
        removed.removed = true;
        if (conditioning)
            conditioning->forgetBoard(removed.sensors.board());
        for (Sink *sink : sinks)
            sink->boardRemoved(removed.path.empty() ? event.text : removed.path, removed.sensors.board());
        break;
    }
    case Kind::Work:
        event.work();
        break;
    }
}

ZintoOSC::Board &ZintoOSC::board(int number)
{
    // Growing may move the boards, so a Board reference does not outlast a call with a new number.
    // Skipped numbers get blank entries: with two boards, number 4 makes five. A number must not
    // be negative.
    if (std::size_t(number) >= boards.size())
        boards.resize(std::size_t(number) + 1);
    return boards[std::size_t(number)];
}

const SensorTable &ZintoOSC::table(int number) const
{
    static const SensorTable none;
    return std::size_t(number) < boards.size() ? boards[std::size_t(number)].sensors : none;
}

void ZintoOSC::boardReport(int number, const HidReport &report, Clock::time_point now)
{
    // Counted before the kind is looked at, so an ignored report is in reports as well as in
    // dropped.
    ++own.reports;
    ++board(number).reports;
    switch (report.kind) {
    case HidReport::Kind::Values: {
        const auto readAt = std::chrono::system_clock::now();
        for (int r = 0; r < report.recordCount; ++r) {
            const ValueRecord &record = report.records[std::size_t(r)];
            store(number, record.value, record.sensor, record.valueID, now);
        }
        for (Sink *sink : sinks)
            sink->reportDone(readAt);
        break;
    }
    case HidReport::Kind::Info:
        announce(number, report.sensor, report.name, report.types);
        break;
    case HidReport::Kind::BoardName:
        nameBoard(number, report.name);
        break;
    case HidReport::Kind::Ignored:
        ++own.dropped;
        break;
    }
}

void ZintoOSC::announce(int number, int sensor, const std::string &name, const std::string &types)
{
    Board &b = board(number);
    // Sensors can be announced before the board's name. The board is then settled as unnamed
    // first, so that a second such board has its suffix before its addresses go out.
    if (!b.claimed)
        claim(number, std::string());
    if (!b.sensors.announce(sensor, name, types))
        return;
    for (Sink *sink : sinks)
        sink->sensorAnnounced(b.sensors.sensor(sensor));
}

void ZintoOSC::nameBoard(int number, const std::string &announced)
{
    Board &b = board(number);
    // Without this, each repeat of a name that another board has would report the clash again. A
    // board settled as unnamed by announce() has an empty announced, so its first real name still
    // gets through.
    if (b.claimed && b.announced == announced)
        return;
    b.announced = announced;
    claim(number, announced);
}

void ZintoOSC::claim(int number, const std::string &wanted)
{
    // Goes by the names in use, not the announced ones: a board that announced "left" but uses
    // "left-2" blocks only "left-2". The board itself is left out, so it can keep its name.
    const auto taken = [this, number](const std::string &name) {
        for (std::size_t other = 0; other < boards.size(); ++other)
            if (int(other) != number && boards[other].claimed && !boards[other].removed
                && boards[other].sensors.board() == name)
                return true;
        return false;
    };
    Board &b = board(number);
    b.claimed = true;
    const std::string name = taken(wanted) ? zintoboard::unusedBoardName(wanted, taken) : wanted;
    // Has to come before nameBoard() below, while the table still gives the old name, under which
    // the conditioning holds its state.
    if (conditioning && name != b.sensors.board())
        conditioning->forgetBoard(b.sensors.board());
    if (name != wanted)
        failure("the board at " + b.path
                + (wanted.empty() ? std::string(" has no name, as another board") : " announces the name \"" + wanted
                                                                                         + "\", which another board has")
                + ": its addresses use \"" + name + "\"");
    if (!b.sensors.nameBoard(name))
        return;
    for (Sink *sink : sinks)
        sink->boardNamed(b.path, name, b.announced);
    for (int id = 1; id <= zintoboard::connectorCount; ++id)
        if (!b.sensors.sensor(id).address.empty())
            for (Sink *sink : sinks)
                sink->sensorAnnounced(b.sensors.sensor(id));
}

void ZintoOSC::store(int number, float value, int sensor, int valueID, Clock::time_point now)
{
    // A NaN or infinity means nothing to a receiver and would stay in a
    // smoothing filter for good: the channel keeps its last value.
    if (!std::isfinite(value))
        return;
    // Nothing goes out until the table says the set is complete. A channel skipped above does not
    // reach it, so a non-finite last channel sends nothing.
    Board &b = board(number);
    if (b.sensors.store(sensor, valueID, value))
        sendValues(number, b.sensors.sensor(sensor), now);
}

void ZintoOSC::sendValues(int number, const Sensor &sensor, Clock::time_point now)
{
    Board &b = board(number);
    if (!conditioning || !conditioning->configured()) {
        deliver(b, sensor, sensor.values);
        return;
    }
    // Null: the send gate holds these values back.
    if (const std::vector<float> *values =
            conditioning->condition(sensor.id, sensor.name, sensor.values, now, sensor.board))
        deliver(b, sensor, *values);
}

// Values from reports and from ticks both leave here, so messages counts the sets that went out:
// one the send gate holds back is not in it.
void ZintoOSC::deliver(Board &b, const Sensor &sensor, const std::vector<float> &values)
{
    ++own.messages;
    ++b.messages;
    for (Sink *sink : sinks)
        sink->sensorValues(sensor, values);
}

void ZintoOSC::failure(const std::string &message)
{
    for (Sink *sink : sinks)
        sink->failure(message);
}

void ZintoOSC::tick(Clock::time_point now)
{
    if (conditioning && conditioning->configured())
        for (Board &b : boards)
            if (!b.removed)
                for (int id = 1; id <= zintoboard::connectorCount; ++id)
                    if (const std::vector<float> *values = conditioning->due(id, now, b.sensors.board()))
                        deliver(b, b.sensors.sensor(id), *values);
    const Counts totals = counts();
    for (Sink *sink : sinks)
        sink->tick(now, totals);
    for (const auto &hook : tickHooks)
        hook(now);
}

Counts ZintoOSC::counts() const
{
    // A removed board leaves the list, but its reports and messages stay in own, so the boards
    // listed can add up to less than the totals.
    Counts totals = own;
    totals.dropped += events.dropped();
    for (const Board &b : boards)
        if (!b.removed)
            totals.boards.push_back({b.path, b.sensors.board(), b.reports, b.messages});
    for (const Sink *sink : sinks)
        sink->addCounts(totals);
    return totals;
}
