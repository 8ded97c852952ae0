// Who runs the pipeline, and when: the dispatcher's interleavings driven by
// scripted threads, the drop count, the tick's clock, and the boards'
// readers coming and going through it.
#include "boardevents.h"
#include "boardreaders.h"
#include "dispatcher.h"
#include "pipelinethread.h"
#include "reports.h"
#include "zintoosc.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Kind = BoardEvent::Kind;
using Clock = BoardEvent::Clock;

// The name of the thread a handler runs on: "R" for run()'s.
thread_local std::string threadName = "test";

// A thread of the script's: does what it is given, in order.
class ScriptedThread
{
public:
    explicit ScriptedThread(std::string name)
        : thread([this, name] {
              threadName = name;
              std::unique_lock<std::mutex> lock(mutex);
              while (true) {
                  changed.wait(lock, [this] { return !tasks.empty() || ending; });
                  if (tasks.empty())
                      return;
                  std::function<void()> task = std::move(tasks.front());
                  lock.unlock();
                  task();
                  lock.lock();
                  tasks.pop_front();
                  ++done;
                  changed.notify_all();
              }
          })
    {
    }
    ~ScriptedThread()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ending = true;
        }
        changed.notify_all();
        thread.join();
    }

    // The number of the task given (from 1).
    int give(std::function<void()> task)
    {
        std::lock_guard<std::mutex> lock(mutex);
        tasks.push_back(std::move(task));
        changed.notify_all();
        return done + int(tasks.size());
    }
    bool finished(int task)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return done >= task;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> tasks;
    int done = 0;
    bool ending = false;
    std::thread thread;
};

// Waits for condition with a limit no busy machine reaches; false at the limit.
template<typename Condition>
bool eventually(Condition condition)
{
    const auto end = Clock::now() + 20s;
    while (!condition()) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A dispatcher whose handler notes each event ("0:1@A": its label and the
// thread it ran on) and any overlap of calls, holds the event it is told to
// until released, and may post work when it handles an event.
class Turns
{
public:
    explicit Turns(std::size_t limit = 65536)
        : dispatcher([this](const BoardEvent &event) { handle(event); }, [this](Clock::time_point now) { tick(now); },
                     limit)
    {
    }
    ~Turns()
    {
        release();
        dispatcher.stop();
        if (runner.joinable())
            runner.join();
    }

    void run()
    {
        runner = std::thread([this] {
            threadName = "R";
            dispatcher.run();
        });
        // run() ticks once as it opens: from then on an event pushed while
        // nothing runs is handled on its pusher's thread, as the script means.
        eventually([this] { return !ticks().empty(); });
    }
    void hold(const std::string &label)
    {
        std::lock_guard<std::mutex> lock(mutex);
        held = label;
    }
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            held.clear();
        }
        changed.notify_all();
    }
    bool holding(const std::string &label)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return held == label && std::any_of(seen.begin(), seen.end(), [&](const std::string &s) {
                   return s.rfind(label + "@", 0) == 0;
               });
    }
    std::vector<std::string> handled()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return seen;
    }
    std::vector<Clock::time_point> ticks()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return tickTimes;
    }

    static BoardEvent report(int board, const std::string &label)
    {
        return {Kind::Report, board, {}, Clock::now(), label, 0, {}};
    }
    static BoardEvent work(const std::string &label)
    {
        return {Kind::Work, -1, {}, {}, label, 0, [] {}};
    }

    Dispatcher dispatcher;
    // Handling the first label posts work labelled the second.
    std::map<std::string, std::string> chained;
    std::atomic<int> overlaps{0};

private:
    void enter()
    {
        if (inside.exchange(true))
            ++overlaps;
    }
    void handle(const BoardEvent &event)
    {
        enter();
        // The script's own label, else the board and the kind ("0:removed").
        const bool labelled = (event.kind == Kind::Report || event.kind == Kind::Work) && !event.text.empty();
        const std::string label = labelled ? event.text : std::to_string(event.board) + ":" + kindName(event.kind);
        {
            std::unique_lock<std::mutex> lock(mutex);
            seen.push_back(label + "@" + threadName);
            changed.wait(lock, [&] { return held != label; });
        }
        const auto chain = chained.find(label);
        if (chain != chained.end())
            dispatcher.push(work(chain->second));
        inside = false;
    }
    void tick(Clock::time_point now)
    {
        enter();
        {
            std::lock_guard<std::mutex> lock(mutex);
            tickTimes.push_back(now);
        }
        inside = false;
    }
    static std::string kindName(Kind kind)
    {
        switch (kind) {
        case Kind::Report:
            return "r";
        case Kind::Opened:
            return "opened";
        case Kind::Removed:
            return "removed";
        default:
            return "other";
        }
    }

    std::atomic<bool> inside{false};
    std::mutex mutex;
    std::condition_variable changed;
    std::string held;
    std::vector<std::string> seen;
    std::vector<Clock::time_point> tickTimes;
    std::thread runner;
};

// One step of a script: thread A or B pushes a report of a board ("0:1":
// board 0, its first), the test posts work ("w1"), an event is to be held
// in the handler until released, run() starts, the script waits until so
// many events were handled, handling an event posts work.
struct Step
{
    enum class Op { Push, Post, Hold, Release, Run, Await, Chain };
    Op op;
    char thread = 0;
    std::string label;
    std::string chained;
    std::size_t count = 0;

    static Step push(char thread, const std::string &label) { return {Op::Push, thread, label, {}, 0}; }
    static Step post(const std::string &label) { return {Op::Post, 0, label, {}, 0}; }
    static Step hold(const std::string &label) { return {Op::Hold, 0, label, {}, 0}; }
    static Step release() { return {Op::Release, 0, {}, {}, 0}; }
    static Step run() { return {Op::Run, 0, {}, {}, 0}; }
    static Step await(std::size_t count) { return {Op::Await, 0, {}, {}, count}; }
    static Step chain(const std::string &label, const std::string &posted) { return {Op::Chain, 0, label, posted, 0}; }
};

struct Interleaving
{
    const char *name;
    std::vector<Step> script;
    // Each event's label in the order handled; with "@T" where the thread
    // that ran it is certain (R: run()'s).
    std::vector<std::string> expected;
};

const Interleaving interleavings[] = {
    {"EventsQueuedBeforeRunGoFirst",
     {Step::push('A', "0:1"), Step::push('B', "1:1"), Step::push('A', "0:2"), Step::run(), Step::await(3),
      Step::push('A', "0:3"), Step::await(4)},
     {"0:1@R", "1:1@R", "0:2@R", "0:3"}},
    // A board's event that waits for a turn is not overtaken by its next.
    {"ABoardsEventsWaitingForATurnStayInOrder",
     {Step::run(), Step::hold("w1"), Step::post("w1"), Step::await(1), Step::push('A', "0:1"),
      Step::push('A', "0:2"), Step::release(), Step::await(3)},
     {"w1@R", "0:1@R", "0:2@R"}},
    // Nor by another board's, pushed while the first ran on its reader.
    {"AnotherBoardsEventWaitingKeepsItsPlace",
     {Step::run(), Step::hold("0:1"), Step::push('A', "0:1"), Step::push('B', "1:1"), Step::release(),
      Step::push('A', "0:2"), Step::await(3)},
     {"0:1", "1:1", "0:2"}},
    // Pushing inside a turn waits for the turn to end rather than for itself.
    {"WorkPostedInsideATurnRunsAfterIt",
     {Step::run(), Step::chain("0:1", "w2"), Step::push('A', "0:1"), Step::push('A', "0:2"), Step::await(3)},
     {"0:1", "w2@R", "0:2"}},
};

class DispatcherInterleaving : public testing::TestWithParam<Interleaving>
{
};

TEST_P(DispatcherInterleaving, HandlesInOrderOneAtATime)
{
    Turns turns;
    ScriptedThread a("A"), b("B");
    for (const Step &step : GetParam().script) {
        switch (step.op) {
        case Step::Op::Push: {
            ScriptedThread &pusher = step.thread == 'A' ? a : b;
            const int board = step.label[0] - '0';
            const int task = pusher.give([&turns, board, label = step.label] {
                turns.dispatcher.push(Turns::report(board, label));
            });
            // Returned, or held in the handler on the pusher's thread.
            ASSERT_TRUE(eventually([&] { return pusher.finished(task) || turns.holding(step.label); }));
            break;
        }
        case Step::Op::Post:
            turns.dispatcher.push(Turns::work(step.label));
            break;
        case Step::Op::Hold:
            turns.hold(step.label);
            break;
        case Step::Op::Release:
            turns.release();
            break;
        case Step::Op::Run:
            turns.run();
            break;
        case Step::Op::Await:
            ASSERT_TRUE(eventually([&] { return turns.handled().size() >= step.count; })) << turns.handled().size();
            break;
        case Step::Op::Chain:
            turns.chained[step.label] = step.chained;
            break;
        }
    }
    const std::vector<std::string> handled = turns.handled();
    ASSERT_EQ(handled.size(), GetParam().expected.size());
    for (std::size_t i = 0; i < handled.size(); ++i) {
        const std::string &expected = GetParam().expected[i];
        const bool withThread = expected.find('@') != std::string::npos;
        EXPECT_EQ(withThread ? handled[i] : handled[i].substr(0, handled[i].find('@')), expected) << "event " << i;
    }
    EXPECT_EQ(turns.overlaps, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, DispatcherInterleaving, testing::ValuesIn(interleavings),
                         [](const testing::TestParamInfo<Interleaving> &info) { return std::string(info.param.name); });

TEST(Dispatcher, AnEventPushedWhileNothingRunsRunsOnThePushersThread)
{
    Turns turns;
    turns.run();
    ScriptedThread a("A");
    // Tried until the pipeline is free at the moment of a push: a tick may
    // hold it now and then.
    int pushed = 0;
    ASSERT_TRUE(eventually([&] {
        const int task = a.give([&turns, n = pushed++] {
            turns.dispatcher.push({Kind::Opened, 0, {}, {}, "opened " + std::to_string(n), 0, {}});
        });
        if (!eventually([&] { return a.finished(task); }))
            return false;
        const std::vector<std::string> handled = turns.handled();
        return std::any_of(handled.begin(), handled.end(),
                           [](const std::string &s) { return s.size() > 2 && s.substr(s.size() - 2) == "@A"; });
    }));
}

TEST(Dispatcher, TwoThreadsPushingAtOnceKeepEachBoardsOrder)
{
    constexpr int each = 3000;
    Turns turns;
    turns.run();
    const auto pushAll = [&turns](int board) {
        for (int i = 0; i < each; ++i) {
            turns.dispatcher.push(Turns::report(board, std::to_string(board) + ":" + std::to_string(i)));
            if (i % 500 == 0)
                turns.dispatcher.push(Turns::work("w"));
        }
    };
    std::thread a(pushAll, 0), b(pushAll, 1);
    a.join();
    b.join();
    ASSERT_TRUE(eventually([&] { return turns.handled().size() == 2 * each + 2 * (each / 500); }));
    int next[2] = {0, 0};
    for (const std::string &label : turns.handled()) {
        if (label[0] == 'w')
            continue;
        const int board = label[0] - '0';
        ASSERT_EQ(std::stoi(label.substr(2)), next[board]) << "board " << board;
        ++next[board];
    }
    EXPECT_EQ(turns.overlaps, 0);
}

TEST(Dispatcher, TicksComeAtMostEveryMillisecondAndNeverInATurn)
{
    Turns turns;
    turns.run();
    const auto end = Clock::now() + 300ms;
    for (int i = 0; Clock::now() < end; ++i) {
        turns.dispatcher.push(Turns::report(0, "0:" + std::to_string(i)));
        std::this_thread::sleep_for(100us);
    }
    turns.dispatcher.stop();
    const std::vector<Clock::time_point> ticks = turns.ticks();
    ASSERT_GE(ticks.size(), 1u) << "a tick as the pipeline starts";
    for (std::size_t i = 1; i < ticks.size(); ++i)
        EXPECT_GE(ticks[i] - ticks[i - 1], Dispatcher::busyTick) << "tick " << i;
    EXPECT_EQ(turns.overlaps, 0);
}

TEST(Dispatcher, StoppedBeforeRunRunsNothing)
{
    Turns turns;
    turns.dispatcher.push(Turns::report(0, "0:1"));
    turns.dispatcher.stop();
    turns.dispatcher.run();
    EXPECT_TRUE(turns.handled().empty());
}

// Reports beyond the limit waiting are dropped and counted, the other
// events kept; the pipeline counts the drops with the decoder's.
TEST(Dispatcher, AFullQueueDropsReportsAndCountsThem)
{
    ZintoOSC bridge;
    const BoardEvent value = boardevents::value(0, 1, 0, 1);
    for (int i = 0; i < 65536 + 5; ++i)
        bridge.dispatcher().push(value);
    bridge.dispatcher().push(boardevents::opened(0, "/dev/hidraw0"));
    bridge.dispatcher().push(boardevents::read(0, Report(61, 3)));
    EXPECT_EQ(bridge.dispatcher().dropped(), 6);
    PipelineThread pipeline(bridge);
    pipeline.finish();
    const Counts counts = bridge.counts();
    EXPECT_EQ(counts.reports, 65536);
    EXPECT_EQ(counts.dropped, 6);
    ASSERT_EQ(counts.boards.size(), 1u);
    EXPECT_EQ(counts.boards[0].path, "/dev/hidraw0");
}

// A board read endlessly, a report a millisecond; gone flags its end.
class EndlessBoard : public HidDevice
{
public:
    EndlessBoard(std::string path, std::atomic<int> *gone)
        : boardPath(std::move(path)), gone(gone)
    {
    }
    ~EndlessBoard() override { ++*gone; }
    bool open() override { return true; }
    int read(unsigned char *buffer, std::size_t length, int) override
    {
        std::this_thread::sleep_for(1ms);
        const Report report = valueReport({{1, 0, 1}});
        std::memcpy(buffer, report.data(), std::min(length, report.size()));
        return int(std::min(length, report.size()));
    }
    void close() override {}
    std::string path() const override { return boardPath; }

private:
    const std::string boardPath;
    std::atomic<int> *gone;
};

// The boards of a scratch folder: each file named board... is one.
struct BoardFolder
{
    BoardFolder()
    {
        char pattern[] = "/tmp/zinto-boards-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~BoardFolder() { std::filesystem::remove_all(path); }

    BoardReaders::Lister lister() const
    {
        return [folder = path](std::string &) {
            std::vector<std::string> paths;
            for (const auto &entry : std::filesystem::directory_iterator(folder))
                if (entry.path().filename().string().rfind("board", 0) == 0)
                    paths.push_back(entry.path().string());
            return paths;
        };
    }
    BoardReaders::Maker maker()
    {
        return [this](const std::string &path) { return std::make_unique<EndlessBoard>(path, &gone); };
    }
    void plugIn(const std::string &name) const { std::ofstream(path + "/" + name) << "\n"; }
    void unplug(const std::string &name) const { std::filesystem::remove(path + "/" + name); }

    std::string path;
    std::atomic<int> gone{0};
};

bool seen(Turns &turns, const std::string &label)
{
    const std::vector<std::string> handled = turns.handled();
    return std::any_of(handled.begin(), handled.end(), [&](const std::string &s) { return s.rfind(label, 0) == 0; });
}

// A board plugged in is read and, unplugged, told removed after its last
// report, both where its files are watched and where the list is only
// looked at; the limit is generous (the benchmark has the figure).
class BoardFinding : public testing::TestWithParam<bool>
{
};

TEST_P(BoardFinding, ABoardPluggedInIsReadAndUnpluggedIsRemoved)
{
    BoardFolder folder;
    Turns turns;
    turns.run();
    BoardReaders readers(turns.dispatcher, {});
    readers.follow(folder.lister(), folder.maker(),
                   GetParam() ? BoardFiles{folder.path, "board"} : BoardFiles{});
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(turns.handled().empty());
    folder.plugIn("board1");
    ASSERT_TRUE(eventually([&] { return seen(turns, "0:r"); }));
    folder.unplug("board1");
    ASSERT_TRUE(eventually([&] { return seen(turns, "0:removed"); }));
    readers.stop();
    const std::vector<std::string> handled = turns.handled();
    EXPECT_EQ(handled.back().rfind("0:removed", 0), 0u) << "nothing of the board after its removal";
    EXPECT_EQ(folder.gone, 1);
}

INSTANTIATE_TEST_SUITE_P(Files, BoardFinding, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "Watched" : "LookedAt");
                         });

// A board unplugged while the pipeline is busy (the turn held): its reader
// ends without waiting for the turn, and its removal is told after its
// reports once the turn is free.
TEST(BoardFinding, ABoardUnpluggedWhileThePipelineIsBusyEndsWithoutDeadlock)
{
    BoardFolder folder;
    folder.plugIn("board1");
    Turns turns;
    turns.run();
    BoardReaders readers(turns.dispatcher, {});
    readers.follow(folder.lister(), folder.maker(), {});
    ASSERT_TRUE(eventually([&] { return seen(turns, "0:r"); }));
    turns.hold("w1");
    turns.dispatcher.push(Turns::work("w1"));
    ASSERT_TRUE(eventually([&] { return turns.holding("w1"); }));
    folder.unplug("board1");
    ASSERT_TRUE(eventually([&] { return folder.gone == 1; })) << "the reader ended while the turn was held";
    turns.release();
    ASSERT_TRUE(eventually([&] { return seen(turns, "0:removed"); }));
    readers.stop();
    EXPECT_EQ(turns.handled().back().rfind("0:removed", 0), 0u);
    EXPECT_EQ(turns.overlaps, 0);
}

} // namespace
