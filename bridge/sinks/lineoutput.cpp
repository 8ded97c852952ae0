#include "lineoutput.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

LineOutput::LineOutput(int fd)
    : fd(fd)
{
    // Pipes and sockets (the window's, or a shell's) get O_NONBLOCK, which a
    // full one answers with EAGAIN. Terminals are left alone, since they
    // share the flag with the shell; poll() below tells whether they take more.
    struct stat info;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && ::fstat(fd, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)))
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

bool LineOutput::flushPending()
{
    while (!pending.empty()) {
        pollfd writable{fd, POLLOUT, 0};
        if (::poll(&writable, 1, 0) != 1)
            return false;
        if (writable.revents & (POLLERR | POLLHUP | POLLNVAL)) {
            pending.clear(); // a closed reader: nothing will ever take it
            return false;
        }
        const ssize_t n = ::write(fd, pending.data(), pending.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                pending.clear(); // a closed reader: nothing will ever take it
            return false;
        }
        pending.erase(0, std::size_t(n));
    }
    return true;
}

bool LineOutput::write(const std::string &line)
{
    if (!flushPending()) {
        ++droppedLines;
        return false;
    }
    pending = line;
    pending += '\n';
    // A line that does not fit now waits for the next write; one whose
    // reader has gone is lost.
    if (!flushPending() && pending.empty()) {
        ++droppedLines;
        return false;
    }
    return true;
}
