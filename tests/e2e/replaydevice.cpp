// The board of ZintoOSC_replay: replays the reports that a board program
// recorded, from the file named by ZINTO_REPLAY_REPORTS (one report a line,
// its bytes in hexadecimal, report ID first). The reports come about one per
// millisecond, as over the USB link; after the last one nothing more is
// waiting.
#include "hiddevice.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Report = std::vector<unsigned char>;

class ReplayDevice : public HidDevice
{
public:
    bool open() override
    {
        const char *path = std::getenv("ZINTO_REPLAY_REPORTS");
        std::ifstream file(path ? path : "");
        if (!file) {
            // The reader retries every 100 ms; say it once.
            static bool told = false;
            if (!told)
                std::cerr << "ZintoOSC_replay: cannot read the reports named by ZINTO_REPLAY_REPORTS" << std::endl;
            told = true;
            return false;
        }
        reports.clear();
        next = 0;
        std::string line;
        while (std::getline(file, line)) {
            std::istringstream bytes(line);
            Report report;
            unsigned int byte;
            while (bytes >> std::hex >> byte)
                report.push_back(static_cast<unsigned char>(byte));
            reports.push_back(report);
        }
        return true;
    }

    int read(unsigned char *buffer, std::size_t length, int timeoutMs) override
    {
        if (next == reports.size()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const Report &report = reports[next++];
        const std::size_t size = std::min(length, report.size());
        std::memcpy(buffer, report.data(), size);
        return static_cast<int>(size);
    }

    void close() override {}

private:
    std::vector<Report> reports;
    std::size_t next = 0;
};

} // namespace

std::unique_ptr<HidDevice> makeHidDevice(const std::string &)
{
    return std::make_unique<ReplayDevice>();
}

// The one board the bridge finds, whatever its path: makeHidDevice replays.
std::vector<BoardInfo> listHidBoards(std::string &)
{
    return {{"replay", 0x2341, 0x8036, "Replay", "Leonardo"}};
}

BoardFiles hidBoardFiles()
{
    return {};
}
