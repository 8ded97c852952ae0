#include "folderwatch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <thread>

namespace {

// Coming, going, renamed into place, written (a list file) and a change of
// owner or mode (a device file made readable after it came). Plain writes
// are left out: every write to /dev/null would be one.
constexpr std::uint32_t changes = IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM | IN_CLOSE_WRITE | IN_ATTRIB;

} // namespace

FolderWatch::FolderWatch(const std::string &folder, const std::string &prefix)
    : prefix(prefix)
{
    if (folder.empty())
        return;
    fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd >= 0 && ::inotify_add_watch(fd, folder.c_str(), changes | IN_ONLYDIR) < 0) {
        ::close(fd);
        fd = -1;
    }
}

FolderWatch::~FolderWatch()
{
    if (fd >= 0)
        ::close(fd);
}

bool FolderWatch::wait(std::chrono::milliseconds timeout)
{
    if (fd < 0) {
        std::this_thread::sleep_for(timeout);
        return false;
    }
    pollfd readable{fd, POLLIN, 0};
    if (::poll(&readable, 1, int(timeout.count())) != 1)
        return false;
    alignas(inotify_event) char buffer[4096];
    bool changed = false;
    ssize_t length;
    while ((length = ::read(fd, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < length;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char *name = buffer + at + sizeof event;
            // A lost event (queue overflow) may have been any change.
            const bool named = event.len > 0 && std::strncmp(name, prefix.c_str(), prefix.size()) == 0;
            if (named || (event.mask & IN_Q_OVERFLOW))
                changed = true;
            at += ssize_t(sizeof event + event.len);
        }
    }
    return changed;
}
