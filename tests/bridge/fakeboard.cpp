// The board of ZintoOSC_fakeboard, the bridge program built with a stand-in
// for hidapi, so that tests run whole bridge processes without a board:
//   ZINTO_FAKE_BOARD  its path (default /fake/hidraw0; --board overrides it)
//   ZINTO_FAKE_MODE   "stream" (default): sensor 1 "Sound" (one channel) and
//                     sensor 12 "Accel" (three) announced, then a value
//                     report every millisecond; "fail": opens, but every
//                     read fails; "nan": the stream, with a NaN for sensor 1
//                     in every tenth value report
//   ZINTO_FAKE_BOARDS a file of the boards plugged in, one "PATH [NAME]" a
//                     line, read at every listing (in place of
//                     ZINTO_FAKE_BOARD): a board announces NAME before its
//                     sensors, and its reads fail once its line is gone; the
//                     file's folder is watched as /dev is for hidraw files
//   ZINTO_FAKE_UNWATCHED "1": the folder is not watched (the list is only
//                     looked at, as where no change can be watched)
#include "hiddevice.h"
#include "reports.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::string environment(const char *name, const char *fallback)
{
    const char *value = std::getenv(name);
    return value && *value ? value : fallback;
}

// The boards plugged in: path and name (empty: none).
std::vector<std::pair<std::string, std::string>> pluggedIn()
{
    const std::string file = environment("ZINTO_FAKE_BOARDS", "");
    if (file.empty())
        return {{environment("ZINTO_FAKE_BOARD", "/fake/hidraw0"), {}}};
    std::vector<std::pair<std::string, std::string>> boards;
    std::ifstream list(file);
    std::string line;
    while (std::getline(list, line)) {
        std::istringstream words(line);
        std::string path, name;
        if (words >> path) {
            words >> name;
            boards.emplace_back(path, name);
        }
    }
    return boards;
}

class FakeBoard : public HidDevice
{
public:
    explicit FakeBoard(std::string boardPath)
        : boardPath(std::move(boardPath)), failing(environment("ZINTO_FAKE_MODE", "stream") == "fail"),
          withNaN(environment("ZINTO_FAKE_MODE", "stream") == "nan")
    {
    }

    bool open() override { return plugged(); }
    int read(unsigned char *buffer, std::size_t length, int) override
    {
        // Unplugging shows within a tenth of a second, as on a real board.
        if (failing || (count % 100 == 0 && !plugged()))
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
    // Without a list, every path is a board.
    bool plugged()
    {
        if (environment("ZINTO_FAKE_BOARDS", "").empty())
            return true;
        for (const auto &[path, boardName] : pluggedIn())
            if (path == boardPath) {
                name = boardName;
                return true;
            }
        return false;
    }

    Report next()
    {
        const int n = count++;
        // The runtime's burst: the board's name first, when it has one.
        const int first = name.empty() ? 0 : 1;
        if (first && n % 200 == 0)
            return boardNameReport(name);
        if (n % 200 == first)
            return infoReport(1, "Sound", "f");
        if (n % 200 == first + 1)
            return infoReport(12, "Accel", "fff");
        const float v = float(n % 1000);
        const float sound = withNaN && n % 10 == 5 ? std::nanf("") : v;
        return valueReport({{1, 0, sound}, {12, 0, v / 1000}, {12, 1, -v / 1000}, {12, 2, 1}});
    }

    const std::string boardPath;
    const bool failing;
    const bool withNaN;
    std::string name;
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
    std::vector<BoardInfo> boards;
    for (const auto &board : pluggedIn())
        boards.push_back({board.first, 0x2341, 0x8036, "Fake", "Leonardo"});
    return boards;
}

BoardFiles hidBoardFiles()
{
    // The list file, replaced or rewritten as boards come and go.
    const std::string file = environment("ZINTO_FAKE_BOARDS", "");
    if (environment("ZINTO_FAKE_UNWATCHED", "") == "1")
        return {};
    const std::size_t slash = file.rfind('/');
    if (slash == std::string::npos)
        return {file.empty() ? std::string() : ".", file};
    return {slash == 0 ? "/" : file.substr(0, slash), file.substr(slash + 1)};
}
