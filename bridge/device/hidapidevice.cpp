#include "hidapidevice.h"

#include "boardfacts.h"
#include "boardlock.h"

#include <hidapi/hidapi.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <cwchar>

namespace {

std::string narrow(const wchar_t *text)
{
    if (!text)
        return {};
    std::string result;
    for (; *text; ++text) {
        char bytes[MB_LEN_MAX];
        std::mbstate_t state{};
        const std::size_t n = std::wcrtomb(bytes, *text, &state);
        result.append(n == std::size_t(-1) ? std::string("?") : std::string(bytes, n));
    }
    return result;
}

// hidapi's reason for the last failure of a call on handle (null: of an open).
std::string hidError(hid_device *handle)
{
    return narrow(hid_error(handle));
}

std::vector<BoardInfo> leonardos()
{
    std::vector<BoardInfo> boards;
    for (unsigned short vendor : zintoboard::usbVendors) {
        hid_device_info *found = hid_enumerate(vendor, zintoboard::usbProduct);
        for (const hid_device_info *d = found; d; d = d->next)
            boards.push_back({d->path, d->vendor_id, d->product_id, narrow(d->manufacturer_string),
                              narrow(d->product_string)});
        hid_free_enumeration(found);
    }
    return boards;
}

// hidapi's hidraw back end trusts the path it is given and crashes on one
// that is no hidraw device (/dev/null); the kernel's device tree says what
// a character device is.
bool isHidraw(const std::string &path)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode))
        return false;
    const std::string subsystem = "/sys/dev/char/" + std::to_string(major(info.st_rdev)) + ":"
                                  + std::to_string(minor(info.st_rdev)) + "/subsystem";
    char target[PATH_MAX];
    const ssize_t n = ::readlink(subsystem.c_str(), target, sizeof target - 1);
    if (n <= 0)
        return false;
    const std::string link(target, std::size_t(n));
    return link.size() >= 7 && link.compare(link.size() - 7, 7, "/hidraw") == 0;
}

} // namespace

std::unique_ptr<HidDevice> makeHidDevice(const std::string &boardPath)
{
    return std::make_unique<HidapiDevice>(boardPath);
}

std::vector<BoardInfo> listHidBoards(std::string &error)
{
    if (hid_init() != 0) {
        error = "cannot start hidapi: " + hidError(nullptr);
        return {};
    }
    return leonardos();
}

BoardFiles hidBoardFiles()
{
    // The hidraw back end's device files, made by the kernel as a board comes.
    return {"/dev", "hidraw"};
}

HidapiDevice::HidapiDevice(std::string boardPath)
    : boardPath(std::move(boardPath))
{
}

HidapiDevice::~HidapiDevice()
{
    close();
}

bool HidapiDevice::open()
{
    lastError.clear();
    if (!boardPath.empty()) {
        // A board that is not plugged in is no failure; one that is there
        // but cannot be opened is.
        struct stat info;
        return ::stat(boardPath.c_str(), &info) == 0 && openPathOrFail(boardPath);
    }
    const std::vector<BoardInfo> boards = leonardos();
    // A board that another bridge reads comes last: this bridge then waits
    // for it only when there is no other.
    const std::string lockDirectory = BoardLock::defaultDirectory();
    for (int pass = 0; pass < 2; ++pass) {
        for (const BoardInfo &board : boards) {
            const bool taken = BoardLock::holder(lockDirectory, board.path) != 0;
            if (taken == (pass == 1) && openPathOrFail(board.path))
                return true;
        }
    }
    return false;
}

bool HidapiDevice::openPathOrFail(const std::string &path)
{
    if (!isHidraw(path)) {
        lastError = "cannot open " + path + ": not a hidraw device";
        return false;
    }
    errno = 0;
    handle = hid_open_path(path.c_str());
    if (!handle) {
        // hidapi's own text repeats the path; the system's reason is enough.
        const int reason = errno;
        lastError = "cannot open " + path + ": " + (reason ? std::strerror(reason) : hidError(nullptr));
        if (reason == EACCES)
            lastError += " (the udev rule 60-zinto-leonardo.rules gives access: see docs/installing.md)";
        return false;
    }
    openPath = path;
    return true;
}

int HidapiDevice::read(unsigned char *buffer, std::size_t length, int timeoutMs)
{
    const int n = hid_read_timeout(handle, buffer, length, timeoutMs);
    if (n < 0)
        lastError = hidError(handle);
    return n;
}

void HidapiDevice::close()
{
    if (handle)
        hid_close(handle);
    handle = nullptr;
}
