// The board of ZintoOSC_fakeboard, the bridge program built with a stand-in
// for hidapi, so that tests run whole bridge processes without a board:
//   ZINTO_FAKE_BOARD  its path (default /fake/hidraw0; --board overrides it)
//   ZINTO_FAKE_MODE   "stream" (default): sensor 1 "Sound" (one channel) and
//                     sensor 12 "Accel" (three) announced, then a value
//                     report every millisecond; "fail": opens, but every
//                     read fails; "nan": the stream, with a NaN for sensor 1
//                     in every tenth value report
#include "hiddevice.h"
#include "reports.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

std::string environment(const char *name, const char *fallback)
{
    const char *value = std::getenv(name);
    return value && *value ? value : fallback;
}

class FakeBoard : public HidDevice
{
public:
    explicit FakeBoard(std::string boardPath)
        : boardPath(std::move(boardPath)), failing(environment("ZINTO_FAKE_MODE", "stream") == "fail"),
          withNaN(environment("ZINTO_FAKE_MODE", "stream") == "nan")
    {
    }

    bool open() override { return true; }
    int read(unsigned char *buffer, std::size_t length, int) override
    {
        if (failing)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const Report report = next();
        const std::size_t size = std::min(length, report.size());
        std::memcpy(buffer, report.data(), size);
        return int(size);
    }
    void close() override {}
    std::string path() const override { return boardPath; }
    std::string error() const override { return failing ? "Input/output error" : ""; }

private:
    Report next()
    {
        const int n = count++;
        if (n % 200 == 0)
            return infoReport(1, "Sound", "f");
        if (n % 200 == 1)
            return infoReport(12, "Accel", "fff");
        const float v = float(n % 1000);
        const float sound = withNaN && n % 10 == 5 ? std::nanf("") : v;
        return valueReport({{1, 0, sound}, {12, 0, v / 1000}, {12, 1, -v / 1000}, {12, 2, 1}});
    }

    const std::string boardPath;
    const bool failing;
    const bool withNaN;
    int count = 0;
};

} // namespace

std::unique_ptr<HidDevice> makeHidDevice(const std::string &boardPath)
{
    return std::make_unique<FakeBoard>(boardPath.empty() ? environment("ZINTO_FAKE_BOARD", "/fake/hidraw0")
                                                         : boardPath);
}

std::vector<BoardInfo> listHidBoards(std::string &)
{
    return {{environment("ZINTO_FAKE_BOARD", "/fake/hidraw0"), 0x2341, 0x8036, "Fake", "Leonardo"}};
}
