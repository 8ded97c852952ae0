#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// The device calls of the reader, with the results hidapi gives:
// open/close of the board and a read that waits at most timeoutMs.
class HidDevice
{
public:
    virtual ~HidDevice() = default;

    // Opens the board; true when it is open now.
    virtual bool open() = 0;
    // One input report with its report ID in byte 0: the number of bytes
    // delivered, 0 when none arrived within timeoutMs, -1 on an error such as
    // the board being unplugged.
    virtual int read(unsigned char *buffer, std::size_t length, int timeoutMs) = 0;
    virtual void close() = 0;

    // The open board's path as the status stream shows it: its device file
    // ("/dev/hidraw3"), or for a board that is none a name of statusevents.h
    // ("simulated"). Only paths that start with "/" name a board that two
    // bridges could share, so only those are locked.
    virtual std::string path() const { return {}; }
    // Why the last open() or read() failed, in one line; empty when there is
    // nothing to tell (no board plugged in is no failure).
    virtual std::string error() const { return {}; }
};

// A board as --list shows it.
struct BoardInfo
{
    std::string path;
    unsigned short vendor = 0;
    unsigned short product = 0;
    std::string manufacturer;
    std::string productName;
};

// The devices that main hands to the bridge, defined next to the hidapi
// adapter (hidapidevice.cpp). A program built from main.cpp and the bridge's
// libraries may link its own definitions instead, as the end-to-end test's
// ZintoOSC_replay does with a device that replays recorded reports.
//
// The board at boardPath, or (empty) the first board that no other bridge reads.
std::unique_ptr<HidDevice> makeHidDevice(const std::string &boardPath);
// The boards present; error says why there is no list.
std::vector<BoardInfo> listHidBoards(std::string &error);

// Where the boards' device files come and go: in folder, named prefix...
// ("/dev", "hidraw"). Watched, so that a board plugged in is read at once;
// an empty folder: nothing to watch, the list is looked at often instead.
struct BoardFiles
{
    std::string folder;
    std::string prefix;
};
BoardFiles hidBoardFiles();
