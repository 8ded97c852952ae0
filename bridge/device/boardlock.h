#pragma once

#include <string>

// One bridge per board: an advisory flock() on a file named after the board's
// path in the lock directory (the user's runtime directory). A second bridge
// finds the lock taken and the holder's process ID in the file. The kernel
// drops the lock when the holder ends, however it ends. The directory must
// be the user's own and closed to others, and the lock file is never opened
// through a link; otherwise the board is read without a lock (and told).
class BoardLock
{
public:
    BoardLock() = default;
    ~BoardLock();
    BoardLock(const BoardLock &) = delete;
    BoardLock &operator=(const BoardLock &) = delete;

    enum class Result { Taken, HeldByOther, Failed };

    // Takes the lock of boardPath. HeldByOther sets holderPid (0 when the
    // holder has not written it yet); Failed sets error.
    Result take(const std::string &directory, const std::string &boardPath, long &holderPid, std::string &error);
    void release();
    bool held() const { return fd >= 0; }

    // The process that holds boardPath's lock, or 0 when it is free.
    static long holder(const std::string &directory, const std::string &boardPath);
    // $XDG_RUNTIME_DIR/zinto, or /tmp/zinto-<uid> where there is none.
    static std::string defaultDirectory();

private:
    int fd = -1;
};
