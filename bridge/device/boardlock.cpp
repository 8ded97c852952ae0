#include "boardlock.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "/dev/hidraw3" -> "<directory>/board-_dev_hidraw3.lock"
std::string lockFile(const std::string &directory, const std::string &boardPath)
{
    std::string name = boardPath;
    for (char &c : name)
        if (c == '/')
            c = '_';
    return directory + "/board-" + name + ".lock";
}

long readPid(int fd)
{
    char text[32] = {};
    const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
    return n > 0 ? std::strtol(text, nullptr, 10) : 0;
}

std::string systemError(const std::string &what)
{
    return what + ": " + std::strerror(errno);
}

// Why the lock directory is not to be trusted, or empty. Only a directory
// of this user's that nobody else may write to will do: under /tmp another
// user could have made it first, to point the lock file at one of this
// user's files or to hold a lock for ever.
std::string untrusted(const std::string &directory)
{
    struct stat info;
    if (::lstat(directory.c_str(), &info) != 0)
        return systemError("cannot use the lock directory " + directory);
    if (!S_ISDIR(info.st_mode))
        return "the lock directory " + directory + " is not a directory";
    if (info.st_uid != ::geteuid())
        return "the lock directory " + directory + " belongs to another user";
    if (info.st_mode & (S_IWGRP | S_IWOTH))
        return "the lock directory " + directory + " is open to other users";
    return {};
}

bool ownDirectory(const std::string &directory, std::string &error)
{
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
        error = systemError("cannot create the lock directory " + directory);
        return false;
    }
    error = untrusted(directory);
    return error.empty();
}

// The lock file itself, never through a link, and only a regular file of
// this user's.
int openLockFile(const std::string &file, int flags, std::string &error)
{
    const int fd = ::open(file.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0) {
        error = systemError("cannot open the lock file " + file);
        return -1;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        error = "the lock file " + file + " is not a file of this user's";
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

BoardLock::~BoardLock()
{
    release();
}

BoardLock::Result BoardLock::take(const std::string &directory, const std::string &boardPath, long &holderPid,
                                  std::string &error)
{
    release();
    if (!ownDirectory(directory, error))
        return Result::Failed;
    const std::string file = lockFile(directory, boardPath);
    const int lockFd = openLockFile(file, O_RDWR | O_CREAT, error);
    if (lockFd < 0)
        return Result::Failed;
    if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        const bool busy = errno == EWOULDBLOCK;
        if (!busy)
            error = systemError("cannot lock " + file);
        holderPid = busy ? readPid(lockFd) : 0;
        ::close(lockFd);
        return busy ? Result::HeldByOther : Result::Failed;
    }
    const std::string pid = std::to_string(long(::getpid())) + "\n";
    if (::ftruncate(lockFd, 0) != 0 || ::pwrite(lockFd, pid.data(), pid.size(), 0) != ssize_t(pid.size())) {
        // The lock holds without the process ID; a waiting bridge shows 0.
        error = systemError("cannot write the lock file " + file);
    }
    fd = lockFd;
    return Result::Taken;
}

void BoardLock::release()
{
    if (fd < 0)
        return;
    // Closing drops the flock; the file stays, so that no second bridge
    // locks a new file while a third still holds the old one.
    ::close(fd);
    fd = -1;
}

long BoardLock::holder(const std::string &directory, const std::string &boardPath)
{
    // A lock in a place that is not this user's own counts for nothing.
    if (!untrusted(directory).empty())
        return 0;
    std::string ignored;
    const int lockFd = openLockFile(lockFile(directory, boardPath), O_RDONLY, ignored);
    if (lockFd < 0)
        return 0;
    long pid = 0;
    if (::flock(lockFd, LOCK_SH | LOCK_NB) != 0)
        pid = errno == EWOULDBLOCK ? std::max(readPid(lockFd), 1L) : 0;
    ::close(lockFd);
    return pid;
}

std::string BoardLock::defaultDirectory()
{
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime)
        return std::string(runtime) + "/zinto";
    return "/tmp/zinto-" + std::to_string(long(::getuid()));
}
